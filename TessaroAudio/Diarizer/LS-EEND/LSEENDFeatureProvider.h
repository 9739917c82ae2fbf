#pragma once
// Turns an open-ended stream of audio into LS-EEND model inputs: audio at
// the model's rate is cut into hop-aligned pieces, turned into log10 mel
// frames normalised by a running mean, and cut again into overlapping
// chunks of exactly melFrames frames, each copied with its decoder mask and
// warm-up count into the one LSEENDInput the provider owns.
//
// Thread-safe: every operation holds the provider's lock from start to end,
// so audio may be added on one thread while another emits chunks. The input
// emitNextChunk returns is overwritten by the next call.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDInput.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "TessaroAudio/Diarizer/LS-EEND/StreamingChunkQueue.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

class LSEENDFeatureProvider {
public:
  // The whole stream position, normalisation memory and model state. Move-only.
  struct Snapshot {
    LSEENDState state;
    StreamingChunkQueue melQueue;
    StreamingChunkQueue audioQueue;
    std::vector<float> cmnMean;
    int64_t cmnCount = 0;
    int64_t decoderMaskEnd = 0;
  };

  // A fresh stream, or the one a snapshot holds (whose state is taken over).
  // Throws LSEENDError::initializationFailed for metadata validate() refuses.
  explicit LSEENDFeatureProvider(const LSEENDMetadata& metadata, std::optional<Snapshot> restoringFrom = std::nullopt);
  LSEENDFeatureProvider(const LSEENDFeatureProvider&) = delete;
  LSEENDFeatureProvider& operator=(const LSEENDFeatureProvider&) = delete;

  int64_t readyChunks() const;

  // Appends samples at `sampleRate` (the model's rate when absent), resampled
  // first when the rate differs; with eagerPreprocessing the whole audio
  // pieces become mel frames at once. A resampling error changes nothing.
  void enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate = std::nullopt,
                    bool eagerPreprocessing = false);
  // The file converted to the model's rate, appended and turned into mel
  // frames; returns the samples read.
  int64_t enqueueAudioFile(const std::filesystem::path& file);
  // Appends the silence that moves the last real frames past the right
  // context and the convolution delay, then pads the audio to whole chunks.
  void drainRightContextWithSilence(bool flush);
  // The input filled with the next chunk, or null when none is ready. Throws
  // LSEENDError::invalidInputSize, before consuming anything, when a chunk or
  // the mask window does not fit the input's arrays.
  LSEENDInput* emitNextChunk();

  Snapshot takeSnapshot();
  // Restores the stream from `snapshot`; its model state too unless keepingState.
  void rollback(Snapshot snapshot, bool keepingState);
  void reset();

  // The input's model state, for callers that inspect it (read under the lock).
  LSEENDState copyState();

private:
  void processAudioQueue();

  LSEENDMetadata metadata_;
  AudioMelSpectrogram melSpectrogram_;
  AudioConverter converter_;
  LSEENDInput input_;
  StreamingChunkQueue melQueue_;
  StreamingChunkQueue audioQueue_;
  std::vector<float> cmnMean_;
  int64_t cmnCount_ = 0;
  int64_t decoderMaskEnd_ = 0;
  mutable std::mutex lock_;
  std::vector<float> decoderMask_;  // convDelay zeros, then chunkSize ones
  int64_t flushSampleCount_ = 0;
  int64_t chunkFrames_ = 0;
  int64_t nMels_ = 0;
};

}  // namespace tessaro
