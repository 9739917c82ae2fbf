#pragma once
// Streaming English recognition with the Nemotron 0.6B cache-aware transducer:
// an encoder that carries caches from chunk to chunk, a prediction network
// and a joint network, or instead of the last two one fused model. Audio of
// any format is converted to 16 kHz mono and buffered; every whole chunk goes
// through mel features (with the previous chunk's last mel frames in front),
// one encoder prediction and greedy decoding of every encoder frame with at
// most ten tokens per frame. Tokens keep their 80 ms frame times, counted
// from the last reset, and the transcript is always the decoded text of the
// whole token list.
//
// An actor (see StreamingAsrManager.h): long operations are serialised by an
// operation lock and block the caller; appendAudio, getters and setters take
// only the short state lock, never held across a prediction or a callback.
// The partial callback runs on the thread of the long operation after the
// chunk's results are stored, and may read the recognizer.
//
// A chunk is committed all or nothing: when any step of it fails, the
// encoder caches, the mel cache, the decoder state, the tokens and the
// counters stay as they were and the chunk stays buffered, so processing
// again gives the transcript an unfailed run would have given. A load
// installs a whole model set or nothing.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkSize.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronGreedyDecoding.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingSampleBuffer.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class StreamingNemotronAsrManager final : public StreamingAsrManager {
public:
  using TranscriptCallback = std::function<void(const std::string& transcript)>;

  struct FinishResult {
    std::string text;
    std::vector<TokenTiming> timings;
  };

  static constexpr std::int64_t frameSamples = 1280;  // one encoder frame, 80 ms
  static constexpr double frameSeconds = 0.08;

  // Without a configuration: CPU and neural engine, low-precision accumulation
  // allowed. Without a chunk size, loadModels() fetches the 2240 ms set.
  explicit StreamingNemotronAsrManager(std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
                                       std::optional<NemotronChunkSize> requestedChunkSize = std::nullopt);
  ~StreamingNemotronAsrManager() override;

  static platform::ml::ModelConfiguration defaultConfiguration();
  // "<application support>/TessaroAudio/Models".
  static std::filesystem::path defaultModelsDirectory();

  // The geometry of the loaded set (the 2240 ms defaults before any load).
  NemotronStreamingConfig config() const;
  // The configuration of the loaded set (or the next load, before any).
  platform::ml::ModelConfiguration mlConfiguration() const;
  std::optional<NemotronChunkSize> requestedChunkSize() const { return requestedChunkSize_; }

  void setPartialCallback(TranscriptCallback callback);

  // Loads the model folder at `folder`: "metadata.json" when present,
  // "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
  // "decoder_joint.mlmodelc" when present, "tokenizer.json"; then runs the
  // encoder once on a fixed input and refuses an encoder that answers only
  // zeros. The set is installed whole: a failure (the runtime's, the file
  // system's, the tokenizer's or ASRError) keeps the set loaded before, or
  // none. The buffered audio and the tokens stay; the stream state restarts.
  void loadModels(const std::filesystem::path& folder);
  // Downloads what is missing into baseFolder/<repository folder> (default
  // base: defaultModelsDirectory()) and loads it with the hub's recovery. A
  // given configuration takes effect with the set it loaded.
  void loadModels(const std::optional<std::filesystem::path>& baseFolder,
                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                  const DownloadProgressHandler& progressHandler,
                  const platform::CancellationToken& cancellation = {});

  // "Nemotron 0.6B (<chunkMs>ms)" of the current geometry.
  std::string displayName() const override;
  void loadModels() override;
  // Throws AudioConverterError when the buffer cannot be converted; nothing is appended then.
  void appendAudio(const AudioPCMBuffer& buffer) override;
  // Fails with ASRError.notInitialized before a load (buffering nothing);
  // else appendAudio, then every whole chunk. Returns the empty text.
  std::string process(const AudioPCMBuffer& buffer);
  void processBufferedAudio() override;
  // Every whole buffered chunk, then the rest padded with zeros to one chunk;
  // returns the transcript, hands the timings to finishWithTokenTimings and
  // empties the token lists. The stream state and its time line stay.
  std::string finish() override;
  FinishResult finishWithTokenTimings();
  void reset() noexcept override;
  void cleanup() noexcept override;
  void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
  std::string getPartialTranscript() const override;
  std::vector<TokenTiming> getTokenTimings() const;

  std::size_t bufferedSampleCount() const;
  std::int64_t processedChunks() const;
  // Encoder frames consumed since the last reset.
  std::int64_t absoluteFrameBase() const;
  bool usesFusedModel() const;

private:
  struct ModelSet {
    NemotronStreamingConfig config;
    NemotronMelExtractor melExtractor;
    std::shared_ptr<const platform::ml::Model> encoder;
    std::shared_ptr<const platform::ml::Model> decoder;
    std::shared_ptr<const platform::ml::Model> joint;
    std::shared_ptr<const platform::ml::Model> decoderJoint;
    std::shared_ptr<const Tokenizer> tokenizer;
    platform::ml::ModelConfiguration configuration;
  };
  // What one stream carries from chunk to chunk.
  struct StreamState {
    platform::ml::MultiArray cacheChannel;
    platform::ml::MultiArray cacheTime;
    platform::ml::MultiArray cacheLen;
    std::optional<platform::ml::MultiArray> melCache;
    NemotronGreedyDecoding::State decoder;
  };
  struct LoadedSet {
    std::shared_ptr<const ModelSet> models;
    StreamState stream;
  };

  LoadedSet loadSet(const std::filesystem::path& folder, const platform::ml::ModelConfiguration& configuration) const;
  void install(LoadedSet loaded);
  static StreamState freshStream(const NemotronStreamingConfig& config);
  static bool encoderProducesNonZeroOutput(const ModelSet& models, const StreamState& stream);
  std::shared_ptr<const ModelSet> requireModels() const;
  void processWholeChunks();
  // Recognizes `samples` (one chunk) and stores the outcome, consuming
  // `consumedSamples` of the buffer; the chunk pipeline.
  void processChunk(const std::vector<float>& samples, std::size_t consumedSamples);
  void resetLocked();
  // The transcript of the stream so far (empty without a tokenizer). State lock held.
  std::string transcriptLocked() const;

  const AppLogger logger_{"NemotronStreaming"};
  const std::optional<NemotronChunkSize> requestedChunkSize_;
  const AudioConverter audioConverter_;

  // Held for the whole of every long operation; the mel front end of the
  // loaded set is used only under it.
  std::mutex operationMutex_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration configuration_;
  NemotronStreamingConfig config_;
  std::shared_ptr<const ModelSet> models_;
  std::optional<StreamState> stream_;
  StreamingSampleBuffer audioBuffer_;
  std::vector<std::int64_t> accumulatedTokenIds_;
  // The pieces of accumulatedTokenIds_ with markers as spaces, kept token by
  // token so a transcript costs one trim, not a lookup per token of the stream.
  std::string spacedTranscript_;
  std::vector<TokenTiming> accumulatedTokenTimings_;
  std::vector<TokenTiming> lastFinishTokenTimings_;
  std::int64_t absoluteFrameBase_ = 0;
  std::int64_t processedChunks_ = 0;
  TranscriptCallback partialCallback_;
};

}  // namespace tessaro
