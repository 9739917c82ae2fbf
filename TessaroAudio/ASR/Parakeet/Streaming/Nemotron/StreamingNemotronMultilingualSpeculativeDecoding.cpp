// Speculative blank decoding: a blank leaves the decoder state as it was, so
// K frames can be scored at once against one decoder output by the batched
// joint. A window of all blanks consumes K frames for two model calls; at
// the first frame that picks a token, the token is emitted, the frame is
// drained with the per-frame steps and the next window starts after it.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"
#include "platform/ml/Float16.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Tokens the drain may add after a window's hit at one frame.
constexpr std::int64_t maxDrainTokens = 9;

// Copies frame `frame` of the projection [1, T, 640] into `row`, widened.
void fillWindowRow(float* row, const ml::MultiArray& projected, std::int64_t frame) {
  constexpr std::int64_t width = StreamingNemotronMultilingualAsrManager::projectedWidth;
  const std::int64_t s1 = projected.strides()[1];
  const std::int64_t s2 = projected.strides()[2];
  if (projected.dataType() == ml::DataType::float16) {
    const std::uint16_t* source = projected.data<std::uint16_t>() + frame * s1;
    if (s2 == 1) {
      ml::convertHalfToFloat(source, row, static_cast<std::size_t>(width));
    } else {
      for (std::int64_t j = 0; j < width; ++j) row[j] = ml::halfToFloat(source[j * s2]);
    }
  } else if (projected.dataType() == ml::DataType::float32) {
    const float* source = projected.data<float>() + frame * s1;
    if (s2 == 1) {
      std::memcpy(row, source, width * sizeof(float));
    } else {
      for (std::int64_t j = 0; j < width; ++j) row[j] = source[j * s2];
    }
  } else {
    for (std::int64_t j = 0; j < width; ++j) row[j] = static_cast<float>(projected.value({0, frame, j}));
  }
}

// The token row `row` of the batched logits [1, K, 1, V] picks: the first
// maximum of a contiguous float32 row, else a scan that starts from blank
// and replaces only on a strictly greater score.
std::int64_t chooseRow(const ml::MultiArray& logits, std::int64_t row, std::int64_t blank) {
  const std::int64_t vocabulary = logits.shape()[3];
  const std::int64_t r1 = logits.strides()[1];
  const std::int64_t r3 = logits.strides()[3];
  if (logits.dataType() == ml::DataType::float32 && r3 == 1) {
    if (vocabulary < 1) return blank;
    const float* scores = logits.data<float>() + row * r1;
    return std::max_element(scores, scores + vocabulary) - scores;
  }
  std::int64_t best = blank;
  float bestScore = std::numeric_limits<float>::lowest();
  if (logits.dataType() == ml::DataType::float16) {
    const std::uint16_t* halves = logits.data<std::uint16_t>() + row * r1;
    std::array<float, 256> block;
    for (std::int64_t start = 0; start < vocabulary; start += static_cast<std::int64_t>(block.size())) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(vocabulary - start, block.size()));
      if (r3 == 1) {
        ml::convertHalfToFloat(halves + start, block.data(), size);
      } else {
        for (std::size_t i = 0; i < size; ++i) block[i] = ml::halfToFloat(halves[(start + static_cast<std::int64_t>(i)) * r3]);
      }
      for (std::size_t i = 0; i < size; ++i) {
        if (block[i] > bestScore) {
          bestScore = block[i];
          best = start + static_cast<std::int64_t>(i);
        }
      }
    }
    return best;
  }
  const float* scores = logits.data<float>() + row * r1;
  for (std::int64_t v = 0; v < vocabulary; ++v) {
    if (scores[v * r3] > bestScore) {
      bestScore = scores[v * r3];
      best = v;
    }
  }
  return best;
}

}  // namespace

void StreamingNemotronMultilingualAsrManager::runSpeculativeBlankDecodeV2(ChunkDecode& decode) const {
  const NemotronMultilingualModelSet& models = decode.models;
  Workspace& workspace = decode.workspace;
  const std::int64_t windowSize = models.jointNoEncProjBatchedK;
  const std::int64_t blank = models.config.blankIdx;
  if (!workspace.encProjBatchReusable || workspace.encProjBatchReusable->shape()[1] != windowSize)
    workspace.encProjBatchReusable = ml::MultiArray({1, windowSize, projectedWidth}, ml::DataType::float32);
  const ml::MultiArray window = *workspace.encProjBatchReusable;
  const ml::MultiArray& projected = *decode.encoderProj;
  const std::int64_t frameCount = decode.frames;

  std::int64_t t = 0;
  while (t < frameCount) {
    const std::int64_t real = std::min(frameCount - t, windowSize);

    ml::MultiArray token = workspace.tokenInputBuf ? *workspace.tokenInputBuf : ml::MultiArray({1, 1}, ml::DataType::int32);
    token.setValue(0, decode.currentToken);
    ml::DictionaryFeatureProvider decoderInputs;
    decoderInputs.set("token", token);
    decoderInputs.set("token_length", workspace.tokenLenBuf
                                          ? *workspace.tokenLenBuf
                                          : ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0}));
    decoderInputs.set("h_in", decode.currentH);
    decoderInputs.set("c_in", decode.currentC);
    const auto decoderOutput = workspace.decoderPredictionOptions
                                   ? models.decoder->prediction(decoderInputs, *workspace.decoderPredictionOptions)
                                   : models.decoder->prediction(decoderInputs);
    auto decoderOut = decoderOutput.multiArray("decoder_out");
    auto h = decoderOutput.multiArray("h_out");
    auto c = decoderOutput.multiArray("c_out");
    if (!decoderOut || !h || !c) throw ASRError::processingFailed("Speculative decoder failed");

    float* rows = window.data<float>();
    for (std::int64_t i = 0; i < windowSize; ++i) {
      float* row = rows + i * projectedWidth;
      if (i < real)
        fillWindowRow(row, projected, t + i);
      else
        std::fill(row, row + projectedWidth, 0.0f);
    }
    ml::DictionaryFeatureProvider jointInputs;
    jointInputs.set("encoder_proj", window);
    jointInputs.set("decoder", sliceDecoderOutput(*decoderOut));
    const auto jointOutput = workspace.jointNoEncProjBatchedPredictionOptions
                                 ? models.jointNoEncProjBatched->prediction(
                                       jointInputs, *workspace.jointNoEncProjBatchedPredictionOptions)
                                 : models.jointNoEncProjBatched->prediction(jointInputs);
    const auto logits = jointOutput.multiArray("logits");
    if (!logits) throw ASRError::processingFailed("Speculative joint_noencproj_batched failed");
    const auto& shape = logits->shape();
    if (shape.size() != 4 || shape[1] < real || (logits->dataType() != ml::DataType::float32 &&
                                                 logits->dataType() != ml::DataType::float16))
      throw ASRError::processingFailed("Speculative joint_noencproj_batched gave logits of shape " +
                                       logits->shapeDescription() + "; expected [1, " + std::to_string(windowSize) +
                                       ", 1, V] of 16- or 32-bit floats");

    std::int64_t hit = -1;
    std::int64_t chosen = blank;
    for (std::int64_t i = 0; i < real && hit < 0; ++i) {
      chosen = chooseRow(*logits, i, blank);
      if (chosen != blank) hit = t + i;
    }
    ++decode.windowsTotal;
    if (hit < 0) {
      ++decode.windowsAllBlank;
      t += real;
      continue;
    }
    ++decode.windowsHitNonBlank;
    emitToken(decode, chosen, hit, std::move(*h), std::move(*c));
    drainFrame(decode, hit);
    t = hit + 1;
  }
}

void StreamingNemotronMultilingualAsrManager::drainFrame(ChunkDecode& decode, std::int64_t frame) const {
  Workspace& workspace = decode.workspace;
  ml::MultiArray encoderStep = workspace.encoderStepBuf
                                   ? *workspace.encoderStepBuf
                                   : NemotronMultilingualChunkBuffers::extractEncoderStep(decode.encoded, frame);
  if (workspace.encoderStepBuf) NemotronMultilingualChunkBuffers::fillEncoderStep(encoderStep, decode.encoded, frame);
  std::optional<ml::MultiArray> projectedStep;
  if (decode.models.decoderJointNoEncProj) {
    if (workspace.encoderProjStepBuf) {
      projectedStep = *workspace.encoderProjStepBuf;
      NemotronMultilingualChunkBuffers::fillEncoderProjStep(*projectedStep, *decode.encoderProj, frame);
    } else {
      projectedStep = NemotronMultilingualChunkBuffers::extractEncoderProjStep(*decode.encoderProj, frame);
    }
  }
  for (std::int64_t drained = 0; drained < maxDrainTokens; ++drained) {
    DecodeStep step = runDecodeStep(decode, encoderStep, projectedStep, true);
    if (step.token == decode.models.config.blankIdx) return;
    emitToken(decode, step.token, frame, std::move(step.h), std::move(step.c));
  }
}

}  // namespace tessaro
