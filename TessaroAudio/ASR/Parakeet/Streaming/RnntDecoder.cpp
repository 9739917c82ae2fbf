/*
 * Greedy transducer decoding: for each encoder frame in range, up to maxSymbolsPerStep predictions
 * run, through the fused model or through the decoder then the joint. Tokens are emitted until a
 * blank moves decoding to the next frame, and the end-of-utterance token stops the whole call. One
 * StepInputs object holds the per-step input providers across calls and is rebuilt only when the
 * hidden width changes. The returned h/c states are made dense float32 before they are fed back.
 * The token, h and c are copied into the members only once a call completes, so a throw leaves the
 * stream's state as it was.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/RnntDecoder.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// The output `name` of a prediction, or RnntDecoderError when it is missing.
ml::MultiArray requireOutput(const ml::FeatureProvider& output, const char* name) {
  // A prediction lacking the named output throws RnntDecoderError carrying that name.
  auto array = output.multiArray(name);
  if (!array) throw RnntDecoderError::missingOutput(name);
  return *array;
}

std::int32_t tokenOf(const ml::FeatureProvider& output) {
  const double value = requireOutput(output, "token_id").value(0);
  // A NaN or infinite token_id counts as blank and ends the frame. A finite value is truncated to
  // int32.
  return std::isfinite(value) ? static_cast<std::int32_t>(value) : RnntDecoder::blankId;
}

// The state fed back as the next "h_in" / "c_in": a dense float32 array,
// whatever element type and layout the model returned it in. A prediction's
// outputs are its own new arrays (or its inputs), never written again, so a
// dense float32 one is kept as it is.
ml::MultiArray denseFloatState(const ml::MultiArray& source) {
  if (source.dataType() == ml::DataType::float32 && source.isContiguous()) return source;
  // copyFrom converts the element type and the layout into the new dense float32 array.
  ml::MultiArray copy(source.shape(), ml::DataType::float32);
  copy.copyFrom(source);
  return copy;
}

}  // namespace

RnntDecoderError RnntDecoderError::missingOutput(const std::string& name) {
  return RnntDecoderError("RNNT decoder missing expected output: " + name, name);
}

// The input providers of every step, kept from call to call. The arrays that
// stay the same (the fed token, the length, the encoder frame) are entered
// once and rewritten in place; the state is entered again only when it changes.
struct RnntDecoder::StepInputs {
  // One int32 [1, 1] array is entered into both the decoder and the fused providers, so a single
  // in-place write of the last token serves both.
  ml::MultiArray targets{{1, 1}, ml::DataType::int32};
  ml::MultiArray encoderStep;
  ml::DictionaryFeatureProvider decoder;
  ml::DictionaryFeatureProvider joint;
  ml::DictionaryFeatureProvider fused;

  // target_length is fixed at 1 because each step feeds one token. The joint provider gets
  // decoder_step later, from runReferenceStep at every step.
  explicit StepInputs(std::int64_t hidden) : encoderStep({1, hidden, 1}, ml::DataType::float32), hidden(hidden) {
    decoder.set("targets", targets);
    decoder.set("target_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0}));
    joint.set("encoder_step", encoderStep);
    fused.set("targets", targets);
    fused.set("encoder_step", encoderStep);
  }

  // h and c are entered again in both providers because each emitted token brings new state
  // arrays.
  void setState(const StepState& state) {
    targets.data<std::int32_t>()[0] = state.lastToken;
    decoder.set("h_in", state.h);
    decoder.set("c_in", state.c);
    fused.set("h_in", state.h);
    fused.set("c_in", state.c);
  }

  // The width encoderStep was built for. decodeWithEOU compares it with the encoder output to
  // decide on a rebuild.
  std::int64_t hidden;
};

RnntDecoder::RnntDecoder(std::shared_ptr<const ml::Model> decoderModel, std::shared_ptr<const ml::Model> jointModel,
                         std::shared_ptr<const ml::Model> fusedModel)
    : decoderModel_(std::move(decoderModel)),
      jointModel_(std::move(jointModel)),
      fusedModel_(std::move(fusedModel)),
      hState_(makeZeroState(layers, hiddenSize)),
      cState_(makeZeroState(layers, hiddenSize)) {}

RnntDecoder::~RnntDecoder() = default;

void RnntDecoder::resetState() {
  hState_ = makeZeroState(layers, hiddenSize);
  cState_ = makeZeroState(layers, hiddenSize);
  lastToken_ = blankId;
}

ml::MultiArray RnntDecoder::makeZeroState(std::int64_t layerCount, std::int64_t hidden) {
  return ml::MultiArray({layerCount, 1, hidden}, ml::DataType::float32);
}

// Decodes from max(skipFrames, 0) up to limit − 1. For example, 20 frames with validOutLen 16 and
// skipFrames 4 decode frames 4 to 15. A start at or past the limit returns an empty result and
// leaves the state untouched.
DecodeResult RnntDecoder::decodeWithEOU(const ml::MultiArray& encoderOutput, std::int64_t /*timeOffset*/,
                                        std::int64_t skipFrames, std::optional<std::int64_t> validOutLen) {
  const auto& shape = encoderOutput.shape();
  if (shape.size() != 3 || shape[0] < 1)
    throw ASRError::processingFailed("Encoder output has shape " + encoderOutput.shapeDescription() +
                                     ", expected [1, hidden, frames]");
  const std::int64_t hidden = shape[1];
  const std::int64_t frames = shape[2];
  const std::int64_t limit = std::min(frames, validOutLen.value_or(frames));

  DecodeResult result;
  if (std::max<std::int64_t>(skipFrames, 0) >= limit) return result;

  // Works on a local copy. The members are written only at the two exits below.
  StepState state{lastToken_, hState_, cState_};
  if (!inputs_ || inputs_->hidden != hidden) inputs_ = std::make_unique<StepInputs>(hidden);
  StepInputs& inputs = *inputs_;
  inputs.setState(state);
  for (std::int64_t t = std::max<std::int64_t>(skipFrames, 0); t < limit; ++t) {
    extractEncoderStep(encoderOutput, t, hidden, inputs.encoderStep);
    // After two non-blank tokens on one frame, decoding moves to the next frame even without a
    // blank.
    for (int symbol = 0; symbol < maxSymbolsPerStep; ++symbol) {
      StepResult step = fusedModel_ ? runFusedStep(inputs) : runReferenceStep(inputs);
      // The stored state is the one before this step, so the end-of-utterance token never becomes
      // the last token, and its h/c are dropped. Tokens already emitted stay in the result, and
      // the remaining frames are not decoded.
      if (step.token == eouId) {
        result.eouDetected = true;
        lastToken_ = state.lastToken;
        hState_ = state.h;
        cState_ = state.c;
        return result;
      }
      // On a blank the state does not advance: the blank's h/c are discarded, and the next frame
      // feeds the same last token.
      if (step.token == blankId) break;
      result.tokenIds.push_back(step.token);
      result.tokenFrames.push_back(t);
      state = {step.token, denseFloatState(step.h), denseFloatState(step.c)};
      inputs.setState(state);
    }
  }
  lastToken_ = state.lastToken;
  hState_ = state.h;
  cState_ = state.c;
  return result;
}

// Copies column timeIndex of a [1, H, T] array into the float buffer of `destination`, with
// element offsets taken from the strides. float32 is read directly; other types go through
// ArrayElementReader.
void RnntDecoder::extractEncoderStep(const ml::MultiArray& source, std::int64_t timeIndex, std::int64_t hiddenDim,
                                     const ml::MultiArray& destination) {
  const auto& strides = source.strides();
  float* out = destination.data<float>();
  const std::int64_t base = timeIndex * strides[2];
  if (source.dataType() == ml::DataType::float32) {
    const float* in = source.data<float>() + base;
    for (std::int64_t i = 0; i < hiddenDim; ++i) out[i] = in[i * strides[1]];
    return;
  }
  const ArrayElementReader reader(source);
  for (std::int64_t i = 0; i < hiddenDim; ++i) out[i] = reader.at(base + i * strides[1]);
}

// A decoder output with two or more time steps is cut down to its last step as a [1, width, 1]
// float32 array. For example, [1, 640, 3] yields column 2. Any other shape is returned as it is.
ml::MultiArray RnntDecoder::sliceDecoderStep(const ml::MultiArray& decoderOutput) {
  const auto& shape = decoderOutput.shape();
  if (shape.size() != 3 || shape[2] < 2) return decoderOutput;
  const std::int64_t width = shape[1];
  const auto& strides = decoderOutput.strides();
  const ArrayElementReader reader(decoderOutput);
  ml::MultiArray step({1, width, 1}, ml::DataType::float32);
  float* out = step.data<float>();
  const std::int64_t base = (shape[2] - 1) * strides[2];
  for (std::int64_t i = 0; i < width; ++i) out[i] = reader.at(base + i * strides[1]);
  return step;
}

// Two predictions: the joint gives the token, and the decoder gives the new h/c.
RnntDecoder::StepResult RnntDecoder::runReferenceStep(StepInputs& inputs) const {
  const auto decoded = decoderModel_->prediction(inputs.decoder);
  const ml::MultiArray decoderStep = sliceDecoderStep(requireOutput(decoded, "decoder"));

  inputs.joint.set("decoder_step", decoderStep);
  const auto joined = jointModel_->prediction(inputs.joint);
  const std::int32_t token = tokenOf(joined);
  return {token, requireOutput(decoded, "h_out"), requireOutput(decoded, "c_out")};
}

// One prediction gives the token, h and c together.
RnntDecoder::StepResult RnntDecoder::runFusedStep(StepInputs& inputs) const {
  const auto output = fusedModel_->prediction(inputs.fused);
  const std::int32_t token = tokenOf(output);
  return {token, requireOutput(output, "h_out"), requireOutput(output, "c_out")};
}

}  // namespace tessaro
