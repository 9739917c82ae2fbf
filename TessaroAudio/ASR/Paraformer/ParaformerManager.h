#pragma once
// The Paraformer batch recognizer of Chinese speech. Non-autoregressive: one
// call runs each of its four models once (features, encoder rows, one firing
// weight per frame, then all tokens at once from the integrate-and-fire
// embeddings), with no search. One call recognizes one utterance of at most
// 512 feature frames (about 30.7 s); longer input is cut, with a warning.
//
// Calls are serialised: one recognition runs at a time and others wait. A
// failed call leaves the recognizer usable.

#include "TessaroAudio/ASR/Paraformer/ParaformerCif.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerModels.h"
#include "TessaroAudio/ASR/Paraformer/TimestampedSegment.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class ParaformerManager {
public:
  explicit ParaformerManager(ParaformerModels models);

  // Obtains the model set as ParaformerModels::downloadAndLoad does; its
  // errors pass through and no recognizer is made.
  static std::unique_ptr<ParaformerManager> load(ParaformerPrecision precision,
                                                 const DownloadProgressHandler& progressHandler = {},
                                                 const platform::CancellationToken& cancellation = {});

  // Samples: 16 kHz mono in −1…1. No samples give "" (or no segments) without
  // running a model. Throws ASRError::processingFailed for a missing or
  // undersized model output; the runtime's and the audio reader's errors pass
  // through.
  std::string transcribe(const std::vector<float>& audio);
  std::string transcribe(const std::filesystem::path& audioFile);
  std::vector<TimestampedSegment> transcribeWithTimestamps(const std::vector<float>& audio);
  std::vector<TimestampedSegment> transcribeWithTimestamps(const std::filesystem::path& audioFile);

  const ParaformerModels& models() const { return models_; }

  // One segment per token, placed on the voiced audio nearest its firing
  // time (or following the previous token), pieces ending in "@@" joined
  // with the next. `alphas` are the encoder frames' firing weights, `audio`
  // the unscaled samples. Never throws.
  std::vector<TimestampedSegment> decodeWithTimestamps(const platform::ml::MultiArray& logits, int64_t tokenCount,
                                                       const std::vector<float>& alphas,
                                                       const std::vector<float>& audio) const;

  // Positions where the running weight reaches `threshold`; each fire takes 1 away.
  static std::vector<int64_t> cifWoHiddenFireIndices(const std::vector<float>& alphas, float threshold);
  // Root mean square of each whole hop of samples.
  static std::vector<float> energyEnvelope(const std::vector<float>& audio, double sampleRate, double hopSec);
  // Centred moving average over at most `window` values (fewer at the edges).
  static std::vector<float> smooth(const std::vector<float>& values, int64_t window);
  // The sorted value at index ⌊q × (count − 1)⌋, no interpolation; 0 for none.
  static float percentile(std::vector<float> values, float q);
  // `count` rows of `dim` values of a [1, frames, width] array, read through
  // its strides and widened from its element type (float16 in bulk). The
  // caller has checked the extents.
  static ParaformerCif::Rows rows(const platform::ml::MultiArray& array, int64_t count, int64_t dim);
  // Joins each piece ending in "@@" with the next, drops one leading "▁" and
  // empty texts.
  static std::vector<TimestampedSegment> mergeWordPieces(const std::vector<TimestampedSegment>& raw);

private:
  struct Recognition {
    std::vector<float> alphas;                     // one per frame used
    std::optional<platform::ml::MultiArray> logits;  // none when no token fired
    int64_t tokenCount = 0;
  };

  // Every model of one call; the caller holds the operation lock.
  Recognition recognize(const std::vector<float>& audio) const;
  platform::ml::MultiArray runPreprocessor(const std::vector<float>& audio) const;
  platform::ml::MultiArray runEncoder(const platform::ml::MultiArray& features, int64_t validLen, int64_t bucket) const;
  std::vector<float> runCifAlphas(const platform::ml::MultiArray& encOut, int64_t validLen) const;
  platform::ml::MultiArray runDecoder(const ParaformerCif::Rows& encRows, int64_t validLen,
                                      const std::vector<std::vector<float>>& embeds, int64_t tokenCount) const;
  std::string decode(const platform::ml::MultiArray& logits, int64_t tokenCount) const;

  std::mutex operationMutex_;
  ParaformerModels models_;
};

}  // namespace tessaro
