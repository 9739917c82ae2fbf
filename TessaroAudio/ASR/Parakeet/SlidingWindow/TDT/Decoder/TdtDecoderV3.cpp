/*
 * Decodes one window of encoder frames with the greedy token-and-duration loop. The start frame
 * comes from an override, or from the state's carried advance plus the window's correction. At
 * each frame the joint picks a token and an advance: blanks are skipped by their advance while
 * reusing one projection, and each accepted token runs the prediction network once. A last chunk
 * gets a short flush over its final frames. The network memory, last token and overshoot past the
 * window are then written back into the caller's state for the next window. CallBuffers are
 * allocated once per call and reused by every prediction.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/EncoderFrameView.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDurationMapping.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtJointInputProvider.h"
#include "TessaroAudio/Shared/ASRConstants.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// When the state carries no advance and no correction is asked for, a window
// starts past the overlap it shares with the previous one.
constexpr int64_t kDefaultStartFrame = ASRConstants::standardOverlapFrames;

// NaN and infinities become 0. Any other value is limited to [0, 1], so scores and confidences
// stay in range.
float clampProbability(float probability) {
  if (!std::isfinite(probability)) return 0.0f;
  return std::clamp(probability, 0.0f, 1.0f);
}

// Linear search of the punctuation list, used at the end of a call to drop the cached projection
// after punctuation.
bool isPunctuation(int64_t token) {
  return std::find(ASRConstants::punctuationTokens.begin(), ASRConstants::punctuationTokens.end(), token) !=
         ASRConstants::punctuationTokens.end();
}

// The step buffers are dense: every frame copy then writes one contiguous run
// instead of one cache line per value, which is what a CPU backend wants. The
// runtime's own arrays are 64-byte aligned and zero-filled.
ml::MultiArray alignedFloats(std::vector<int64_t> shape) { return ml::MultiArray(std::move(shape), ml::DataType::float32); }

// The buffers of one call, allocated once and reused by every prediction.
struct CallBuffers {
  // targetLength stays 1 because each decoder step feeds exactly one token. The provider is given
  // the two joint-input buffers that the loop refills.
  CallBuffers(int64_t encoderHiddenSize)
      : targets({1, 1}, ml::DataType::int32),
        targetLength({1}, ml::DataType::int32),
        encoderStep(alignedFloats({1, encoderHiddenSize, 1})),
        decoderStep(alignedFloats({1, TdtModelInference::decoderHiddenSize, 1})),
        tokenId({1, 1, 1}, ml::DataType::int32),
        tokenProb({1, 1, 1}, ml::DataType::float32),
        duration({1, 1, 1}, ml::DataType::int32),
        provider(encoderStep, decoderStep) {
    *targetLength.data<int32_t>() = 1;
  }
  ml::MultiArray targets;
  ml::MultiArray targetLength;
  ml::MultiArray encoderStep;
  ml::MultiArray decoderStep;
  ml::MultiArray tokenId;
  ml::MultiArray tokenProb;
  ml::MultiArray duration;
  ReusableJointInputProvider provider;
};

// A decision after post-processing: the token, its clamped confidence and its advance in encoder
// frames.
struct Decision {
  int64_t label = 0;
  float confidence = 0;
  int64_t duration = 0;
};

}  // namespace

TdtHypothesis TdtDecoderV3::decodeWithTimings(const TdtDecodeWindow& window, const ml::Model& decoderModel,
                                              const ml::Model& jointModel, TdtDecoderState& state,
                                              const platform::CancellationToken& cancellation) const {
  const TdtConfig& tdt = config_.tdtConfig();
  const int64_t blankId = tdt.blankId;
  const bool wantsTopK = window.language.has_value();

  TdtHypothesis hypothesis;
  hypothesis.decState = state;
  // With fewer than two frames, the call returns an empty hypothesis whose decState equals the
  // input, and `state` is untouched.
  if (window.encoderSequenceLength < 2) return hypothesis;

  const EncoderFrameView frames(window.encoderOutput, window.encoderSequenceLength, config_.encoderHiddenSize());
  // Decoding stops at the real audio. For example, 188 encoder frames with 150 audio frames give
  // 150, so lastTimestep is 149.
  const int64_t effectiveLength = std::min(window.actualAudioFrames, window.encoderSequenceLength);
  const int64_t lastTimestep = effectiveLength - 1;

  // An override wins. With no carried advance, the start is the correction alone. An advance of 0
  // with no correction starts past the overlap. Otherwise the start is advance plus correction,
  // floored at 0: an advance of 2 with a correction of 10 gives 12.
  int64_t timeIndex;
  if (window.initialTimeIndexOverride)
    timeIndex = *window.initialTimeIndexOverride;
  else if (!state.timeJump)
    timeIndex = window.contextFrameAdjustment;
  else if (*state.timeJump == 0 && window.contextFrameAdjustment == 0)
    timeIndex = kDefaultStartFrame;
  else
    timeIndex = std::max<int64_t>(0, *state.timeJump + window.contextFrameAdjustment);
  // A start at or past the valid frames returns an empty hypothesis and leaves the carried advance
  // as it was.
  if (timeIndex >= effectiveLength) return hypothesis;
  // The frame the joint reads is clamped to the last valid one.
  int64_t safeTimeIndex = std::min(timeIndex, lastTimestep);

  CallBuffers buffers(config_.encoderHiddenSize());
  float* encoderDestination = buffers.encoderStep.data<float>();
  const int64_t encoderDestinationStride = buffers.encoderStep.strides()[1];
  ml::PredictionOptions& options = modelInference_.predictionOptions();
  // working is the hypothesis's own state. Decoder steps advance it, and the end of the call
  // writes its arrays back into `state`.
  TdtDecoderState& working = *hypothesis.decState;

  // Feeds `token` to the prediction network, which rewrites `target`'s LSTM
  // arrays in place, and returns its projection.
  auto decoderStep = [&](int64_t token, TdtDecoderState& target) {
    *buffers.targets.data<int32_t>() = static_cast<int32_t>(token);
    const ml::DictionaryFeatureProvider inputs{{"targets", buffers.targets},
                                               {"target_length", buffers.targetLength},
                                               {"h_in", target.hiddenState},
                                               {"c_in", target.cellState}};
    // The new LSTM state is written into `target`'s arrays. Options are shared with the joint,
    // which sets its own backings, so each step must set them first.
    options.outputBackings = {{"h_out", target.hiddenState}, {"c_out", target.cellState}};
    const auto outputs = decoderModel.prediction(inputs, options);
    target.update(outputs);
    auto projection = outputs.multiArray("decoder");
    if (!projection) throw ASRError::processingFailed("Invalid decoder output");
    return *projection;
  };

  // One joint decision at `frame` from the projection already in the
  // decoder step buffer.
  auto jointPrepared = [&](int64_t frame) {
    return modelInference_.runJointPrepared(frames, frame, jointModel, encoderDestination, encoderDestinationStride,
                                            buffers.provider, buffers.tokenId, buffers.tokenProb, buffers.duration,
                                            wantsTopK);
  };
  // The projection is normalised into the decoder-step buffer. jointPrepared alone reuses that
  // buffer while only the frame changes.
  auto joint = [&](const ml::MultiArray& projection, int64_t frame) {
    modelInference_.normalizeDecoderProjection(projection, buffers.decoderStep);
    return jointPrepared(frame);
  };

  // The clamped decision after the language filter and, for French, the
  // blocklist; the duration index is never changed by them.
  auto postProcess = [&](const TdtJointDecision& raw) {
    // The duration stays 0 until the filters have run, because they may change only the label and
    // the confidence.
    Decision decision{raw.tokenId, clampProbability(raw.probability), 0};
    tokenLanguageFilter(decision.label, decision.confidence, raw.topKIds, raw.topKLogits, window.language,
                        window.vocabulary, blankId);
    if (window.language == Language::french && raw.topKIds && raw.topKLogits && window.vocabulary != nullptr)
      applyEnglishBlocklist(decision.label, decision.confidence, *raw.topKIds, *raw.topKLogits, *window.vocabulary,
                            blankId);
    // A bin index outside tdt.durationBins throws here.
    decision.duration = TdtDurationMapping::mapDurationBin(raw.durationIndex, tdt.durationBins);
    return decision;
  };

  // The cached projection is used when present. Otherwise `token` is run through the network,
  // advancing working's LSTM, and the result is not cached.
  auto currentProjection = [&](int64_t token) {
    if (state.predictorOutput) return *state.predictorOutput;
    return decoderStep(token, working);  // serves this pass only
  };

  // A token before emitTokensAfterGlobalFrame is not recorded, but the caller still advances
  // lastToken and the network on it. For example, offset 1000 plus frame 5 gives 1005; with a
  // threshold of 1010 the token is dropped.
  auto emit = [&](int64_t label, float confidence, int64_t globalFrame, int64_t duration) {
    if (window.emitTokensAfterGlobalFrame && globalFrame < *window.emitTokensAfterGlobalFrame) return;
    hypothesis.ySequence.push_back(label);
    hypothesis.score += confidence;
    hypothesis.timestamps.push_back(globalFrame);
    hypothesis.tokenConfidences.push_back(confidence);
    hypothesis.tokenDurations.push_back(duration);
  };

  // A fresh stream primes the prediction network with the blank.
  if (!state.lastToken && !state.predictorOutput) {
    state.hiddenState.fill(0);
    state.cellState.fill(0);
    TdtDecoderState primed = state;
    const ml::MultiArray projection = decoderStep(blankId, primed);
    primed.predictorOutput.reset();
    working = primed;
    state.predictorOutput = projection;
  }

  // lastEmissionFrame is -1 when no frame is being counted. emissionsAtFrame counts the tokens
  // emitted at that frame.
  std::optional<int64_t> lastToken = state.lastToken;
  int64_t lastEmissionFrame = -1;
  int64_t emissionsAtFrame = 0;
  int64_t tokensThisCall = 0;

  while (timeIndex < effectiveLength) {
    cancellation.throwIfCancelled();
    const int64_t token = lastToken.value_or(blankId);
    Decision decision = postProcess(joint(currentProjection(token), safeTimeIndex));

    // A second zero-advance token at a frame that has already emitted is given an advance of 1.
    if (decision.label != blankId && decision.duration == 0) {
      if (timeIndex == lastEmissionFrame && emissionsAtFrame > 0) decision.duration = 1;
    }
    // Blanks advance at least one frame. With an unchanged projection, a zero advance would repeat
    // the same decision forever.
    if (decision.label == blankId) decision.duration = std::max<int64_t>(1, decision.duration);
    int64_t next = timeIndex + decision.duration;
    safeTimeIndex = std::min(lastTimestep, next);

    // Skip over blanks by their durations, without the prediction network.
    while (next < effectiveLength && decision.label == blankId) {
      timeIndex = next;
      cancellation.throwIfCancelled();
      decision = postProcess(jointPrepared(safeTimeIndex));
      if (decision.label == blankId) decision.duration = std::max<int64_t>(1, decision.duration);
      next = timeIndex + decision.duration;
      safeTimeIndex = std::min(lastTimestep, next);
    }

    // The overshoot carries to the next window. For example, frame 148 with an advance of 4 and a
    // length of 150 gives a next of 152 and a carry of 2.
    if (next >= effectiveLength) {  // ran past the window: a token found there is dropped
      timeIndex = next;
      break;
    }
    // Once the per-call token budget is exceeded, the current token is neither emitted nor fed to
    // the network, and its advance is still taken.
    if (++tokensThisCall > tdt.maxTokensPerChunk) {  // the budget ends the call before this token
      timeIndex = next;
      break;
    }

    emit(decision.label, decision.confidence, window.globalFrameOffset + timeIndex, decision.duration);
    hypothesis.lastToken = decision.label;
    // The projection of each accepted token is cached in `state` for the next iteration's
    // currentProjection.
    const ml::MultiArray projection = decoderStep(decision.label, working);
    state.predictorOutput = projection;

    // At the same frame the count grows, and reaching maxSymbolsPerStep forces a move. A new frame
    // starts a count when more than one symbol is allowed. Otherwise every emission forces a move.
    // For example, with a maximum of 1, frame 10 and an advance of 2 move to 13.
    bool forced;
    if (timeIndex == lastEmissionFrame) {
      ++emissionsAtFrame;
      forced = emissionsAtFrame >= tdt.maxSymbolsPerStep;
    } else if (tdt.maxSymbolsPerStep > 1) {
      emissionsAtFrame = 1;
      lastEmissionFrame = timeIndex;
      forced = false;
    } else {
      forced = true;
    }
    if (forced) {
      emissionsAtFrame = 0;
      lastEmissionFrame = -1;
      next = std::min(lastTimestep, next + 1);
      safeTimeIndex = next;
    }
    lastToken = decision.label;
    timeIndex = next;
  }
  // This can exceed effectiveLength; the excess becomes the carried advance.
  const int64_t finalPosition = timeIndex;

  // The flush makes up to maxSymbolsPerStep raw joint calls with no language filtering, and stops
  // after consecutiveBlankLimit blanks in a row.
  if (window.isLastChunk) {
    // Look once more at the final frames for tokens the loop did not accept.
    int64_t token = lastToken.value_or(blankId);
    int64_t t = finalPosition;
    int64_t blanks = 0;
    const int64_t n = frames.count();
    for (int64_t k = 0; k < tdt.maxSymbolsPerStep; ++k) {
      if (blanks >= tdt.consecutiveBlankLimit) break;
      cancellation.throwIfCancelled();
      const ml::MultiArray projection = currentProjection(token);
      // The calls cycle through the reached frame, the last valid frame and the one before it,
      // each clamped to the view. For example, t = 150, length 150 and 188 frames give {150, 149,
      // 148}.
      const int64_t rotation[3] = {std::min(n - 1, t), std::min(n - 1, lastTimestep),
                                   std::min(n - 1, std::max<int64_t>(0, effectiveLength - 2))};
      const TdtJointDecision raw = joint(projection, rotation[k % 3]);
      const float confidence = clampProbability(raw.probability);
      const int64_t duration = TdtDurationMapping::mapDurationBin(raw.durationIndex, tdt.durationBins);
      if (raw.tokenId == blankId) {
        ++blanks;
      } else {
        emit(raw.tokenId, confidence, window.globalFrameOffset + std::min(lastTimestep, t), duration);
        hypothesis.lastToken = raw.tokenId;
        state.predictorOutput = decoderStep(raw.tokenId, working);
        lastToken = raw.tokenId;
        token = raw.tokenId;
        blanks = 0;
      }
      // t moves by at least one frame and never past effectiveLength.
      t = std::min(effectiveLength, t + std::max<int64_t>(1, duration));
    }
    state.predictorOutput.reset();
  }

  // working's LSTM arrays and projection become the caller's state, along with the last accepted
  // token.
  state.hiddenState = working.hiddenState;
  state.cellState = working.cellState;
  state.predictorOutput = working.predictorOutput;
  state.lastToken = lastToken;
  // After punctuation nothing is cached, so the next call runs the network on that token again.
  if (lastToken && isPunctuation(*lastToken)) state.predictorOutput.reset();
  // A last chunk clears the advance, so the next window starts from its own correction. Otherwise
  // the overshoot is kept: finalPosition 152 with length 150 stores 2.
  if (window.isLastChunk)
    state.timeJump.reset();
  else
    state.timeJump = finalPosition - effectiveLength;
  return hypothesis;
}

}  // namespace tessaro
