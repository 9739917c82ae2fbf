#pragma once
// The working values of one multilingual chunk, shared by the chunk pipeline
// and its two decoding stages. Everything a chunk emits is gathered here and
// stored into the recognizer only when the whole chunk has succeeded.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

struct StreamingNemotronMultilingualAsrManager::ChunkDecode {
  const NemotronMultilingualModelSet& models;
  Workspace& workspace;
  const NemotronMultilingualTokenizer& tokenizer;
  // Encoder frames of the stream before this chunk.
  std::int64_t absoluteFrameBase = 0;

  // float32 [1, D, T]; the projection, when the encoder gave one, [1, T, 640].
  platform::ml::MultiArray encoded;
  std::optional<platform::ml::MultiArray> encoderProj;
  std::int64_t frames = 0;

  // The decoder's recurrent state and last token, advanced at each emission.
  platform::ml::MultiArray currentH;
  platform::ml::MultiArray currentC;
  std::int32_t currentToken = 0;

  std::vector<std::int64_t> newTokens;
  std::vector<TokenTiming> newTimings;
  // The stream's language so far; the first tag emitted sets it when unset.
  std::optional<std::string> language;

  // Whether the frame loop feeds the workspace's token arrays: the drain
  // always does, the frame loop unless switched off for the frame.
  bool reuseTokenBuffers = true;

  std::int64_t windowsTotal = 0;
  std::int64_t windowsAllBlank = 0;
  std::int64_t windowsHitNonBlank = 0;

  // The chunk's copy of the vocabulary bias: it follows the chunk's
  // emissions and is stored back with the chunk.
  std::optional<NemotronVocabularyBias> bias;
};

// One decode step's token and the state it leads to.
struct StreamingNemotronMultilingualAsrManager::DecodeStep {
  std::int64_t token = 0;
  platform::ml::MultiArray h;
  platform::ml::MultiArray c;
};

// The next chunk's encoder output and the caches after it.
struct StreamingNemotronMultilingualAsrManager::NextChunkEncoding {
  platform::ml::MultiArray encoded;
  std::optional<platform::ml::MultiArray> encoderProj;
  platform::ml::MultiArray cacheChannel;
  platform::ml::MultiArray cacheTime;
  platform::ml::MultiArray cacheLen;
  platform::ml::MultiArray newMelCache;
};

namespace NemotronMultilingualEncoderOutput {

// Refuses, with ASRError.processingFailed naming the shapes, an "encoded"
// that is not [1, D, T] and an "encoder_proj" that is not [1, T, 640] for the
// same T. Returns T.
std::int64_t validate(const platform::ml::MultiArray& encoded,
                      const std::optional<platform::ml::MultiArray>& encoderProj, std::int64_t encoderDim);

// Root mean square of the samples; 0 for none.
float rootMeanSquare(std::span<const float> samples);

}  // namespace NemotronMultilingualEncoderOutput

}  // namespace tessaro
