#pragma once
// Speech probability for every 256 ms of 16 kHz mono audio, from the unified
// Silero voice-activity model run one 4096-sample chunk at a time. The model's
// recurrent state and the last 64 samples of each chunk are handed to the
// next, so a caller can stream audio chunk by chunk (passing each result's
// outputState on) or hand over a whole recording. The segmentation operations
// turn the probabilities into speech segments.
//
// The per-stream state belongs to the caller; the manager keeps only the
// loaded model and a pool of input arrays. Calls may come from several
// threads: each prediction gets input arrays no other running prediction
// uses, and no lock is held while the model computes.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/VAD/VadSegmentation.h"
#include "TessaroAudio/VAD/VadTypes.h"
#include "platform/ml/Model.h"

namespace tessaro {

class VadManager {
public:
  static constexpr int sampleRate = 16000;
  static constexpr int chunkSize = 4096;  // 256 ms
  // The model's input: the previous chunk's last 64 samples, then the chunk.
  static constexpr int modelInputLength = VadState::contextLength + chunkSize;

  // Loads the model from the package's models folder below the user's
  // application-support folder ("TessaroAudio/Models/silero-vad"), downloading
  // it when missing, with the hub's recovery policy. Throws the hub's errors,
  // or VadError::modelLoadingFailed when the folder lacks the model.
  explicit VadManager(const VadConfig& config = {}, const DownloadProgressHandler& progressHandler = {});
  // The same below `modelDirectory` (models in its "Models" sub-folder).
  VadManager(const VadConfig& config, const std::filesystem::path& modelDirectory,
             const DownloadProgressHandler& progressHandler = {});
  // With a loaded model; no download, no failure.
  VadManager(const VadConfig& config, std::shared_ptr<const platform::ml::Model> vadModel);

  bool isAvailable() const { return vadModel_ != nullptr; }
  const VadConfig& config() const { return config_; }
  const VadConfig& currentConfig() const { return config_; }

  // One chunk: cut to 4096 samples, or extended by repeating its last sample
  // (zeros when empty). No state means the initial (zero) state. Throws
  // VadError: notInitialized without a model, modelProcessingFailed when the
  // model fails or lacks an output.
  VadResult processChunk(const std::vector<float>& chunk, const std::optional<VadState>& inputState = std::nullopt);

  // One result per started chunk of 4096 samples, in order, with the state
  // carried from chunk to chunk from the initial state. An error stops the run.
  std::vector<VadResult> processAudioSamples(const std::vector<float>& samples);
  std::vector<VadResult> process(const std::vector<float>& samples) { return processAudioSamples(samples); }
  // A file or buffer converted to 16 kHz mono first; conversion errors pass through.
  std::vector<VadResult> process(const std::filesystem::path& audioFile);
  std::vector<VadResult> process(const AudioPCMBuffer& buffer);

  // Speech segments of 16 kHz samples (the detector's threshold unless the
  // configuration names a silence threshold).
  std::vector<VadSegment> segmentSpeech(const std::vector<float>& samples, const VadSegmentationConfig& config);
  std::vector<VadSegment> segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                        const VadSegmentationConfig& config) const;
  // The same segments as the samples they cover.
  std::vector<std::vector<float>> segmentSpeechAudio(const std::vector<float>& samples,
                                                     const VadSegmentationConfig& config);

  // "<application support>/TessaroAudio".
  static std::filesystem::path getDefaultBaseDirectory();

private:
  struct Inputs;
  void loadUnifiedModel(const std::filesystem::path& baseDirectory, const DownloadProgressHandler& progressHandler);
  VadResult processUnifiedModel(const std::vector<float>& chunk, const VadState& inputState,
                                const platform::ml::Model& model);
  // The pooled input arrays when no other prediction holds them, else fresh ones.
  Inputs acquireInputs();
  void releaseInputs(const Inputs& inputs);

  AppLogger logger_;
  VadConfig config_;
  AudioConverter audioConverter_;
  ANEMemoryOptimizer memoryOptimizer_;
  std::atomic<bool> pooledInputsInUse_{false};
  std::shared_ptr<const platform::ml::Model> vadModel_;
};

}  // namespace tessaro
