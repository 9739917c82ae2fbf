// Speculative blank decoding: a blank leaves the decoder state as it was, so
// K frames can be scored at once against one decoder output by the batched
// joint. A window of all blanks consumes K frames for two model calls; at
// the first frame that picks a token, the token is emitted, the frame is
// drained with the per-frame steps and the next window starts after it.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualWindowRows.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"

#include <algorithm>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Tokens the drain may add after a window's hit at one frame.
constexpr std::int64_t maxDrainTokens = 9;

}  // namespace

// Example with 10 frames and K=4: frames 0–3 are all blank, so t becomes 4. In frames 4–7, frame 6
// picks a token, which is emitted and drained, so t becomes 7. Frames 7–9 then fill three rows,
// and the fourth row is zeroed. Each window costs one decoder call and one batched joint call.
void StreamingNemotronMultilingualAsrManager::runSpeculativeBlankDecodeV2(ChunkDecode& decode) const {
  const NemotronMultilingualModelSet& models = decode.models;
  Workspace& workspace = decode.workspace;
  const std::int64_t windowSize = models.jointNoEncProjBatchedK;
  const std::int64_t blank = models.config.blankIdx;
  // The reusable window buffer is kept across chunks and reallocated only when its frame dimension
  // no longer equals K.
  if (!workspace.encProjBatchReusable || workspace.encProjBatchReusable->shape()[1] != windowSize)
    workspace.encProjBatchReusable = ml::MultiArray({1, windowSize, projectedWidth}, ml::DataType::float32);
  const ml::MultiArray window = *workspace.encProjBatchReusable;
  const ml::MultiArray& projected = *decode.encoderProj;
  const std::int64_t frameCount = decode.frames;

  std::int64_t t = 0;
  while (t < frameCount) {
    // Only the last window can be short: real is the number of frames left, capped at K.
    const std::int64_t real = std::min(frameCount - t, windowSize);

    // The decoder runs once per window on the current token and state. Because a blank leaves that
    // state unchanged, this single output serves all K frames.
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

    // Rows past real are zeroed so that frames from the previous window are never scored; the scan
    // below also never reads their logits.
    float* rows = window.data<float>();
    for (std::int64_t i = 0; i < windowSize; ++i) {
      float* row = rows + i * projectedWidth;
      if (i < real)
        NemotronMultilingualWindowRows::fillWindowRow(row, projected, t + i);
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
    // The logits must be rank 4, hold at least real rows and use 16- or 32-bit floats; any other
    // result stops decoding of the chunk with an error.
    if (shape.size() != 4 || shape[1] < real || (logits->dataType() != ml::DataType::float32 &&
                                                 logits->dataType() != ml::DataType::float16))
      throw ASRError::processingFailed("Speculative joint_noencproj_batched gave logits of shape " +
                                       logits->shapeDescription() + "; expected [1, " + std::to_string(windowSize) +
                                       ", 1, V] of 16- or 32-bit floats");

    std::int64_t hit = -1;
    std::int64_t chosen = blank;
    // The scan stops at the first row whose choice is not blank. Rows after it are not read and
    // are scored again in the next window, starting one frame after the hit.
    for (std::int64_t i = 0; i < real && hit < 0; ++i) {
      chosen = NemotronMultilingualWindowRows::chooseRow(*logits, i, blank);
      // With a bias, pickToken may replace the greedy choice, scoring candidates from row i of the
      // logits, so the bias can turn a blank into a token or the reverse.
      if (decode.bias)
        chosen = pickToken(decode.bias, models, chosen, shape[3], nullptr, [&logits = *logits, i](std::int64_t id) {
          return NemotronMultilingualWindowRows::rowScore(logits, i, id);
        });
      if (chosen != blank) hit = t + i;
    }
    ++decode.windowsTotal;
    // For an all-blank window, the decoder's new h and c are dropped, because no token was emitted
    // to advance the state.
    if (hit < 0) {
      ++decode.windowsAllBlank;
      t += real;
      continue;
    }
    ++decode.windowsHitNonBlank;
    // The token is emitted at the absolute frame index hit, together with the decoder state this
    // window produced. drainFrame then emits any further tokens on that same frame.
    emitToken(decode, chosen, hit, std::move(*h), std::move(*c));
    drainFrame(decode, hit);
    // Frames after the hit must be scored against the updated decoder state, so the next window
    // starts right after the hit frame rather than after this window.
    t = hit + 1;
  }
}

// Runs per-frame decode steps on one frame until a blank is chosen, emitting each token at that
// frame. A projected step is built only when the no-encoder-projection fused decoder is loaded;
// otherwise an empty optional is passed.
void StreamingNemotronMultilingualAsrManager::drainFrame(ChunkDecode& decode, std::int64_t frame) const {
  Workspace& workspace = decode.workspace;
  // The workspace buffer is reused and refilled when present; otherwise a new step array is
  // extracted for the frame.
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
  // After at most nine tokens the frame is left even if no blank was reached.
  for (std::int64_t drained = 0; drained < maxDrainTokens; ++drained) {
    DecodeStep step = runDecodeStep(decode, encoderStep, projectedStep, true);
    if (step.token == decode.models.config.blankIdx) return;
    emitToken(decode, step.token, frame, std::move(step.h), std::move(step.c));
  }
}

}  // namespace tessaro
