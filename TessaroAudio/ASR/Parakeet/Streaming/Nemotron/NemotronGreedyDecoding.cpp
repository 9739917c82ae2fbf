#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronGreedyDecoding.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "TessaroAudio/ASR/Shared/DenseFloatArray.h"

namespace tessaro::NemotronGreedyDecoding {

namespace ml = platform::ml;

namespace {

ml::MultiArray requireOutput(const ml::FeatureProvider& output, const char* name, const char* failure) {
  auto array = output.multiArray(name);
  if (!array) throw ASRError::processingFailed(failure);
  return *array;
}

struct Step {
  ml::MultiArray logits;
  ml::MultiArray hOut;
  ml::MultiArray cOut;
};

// The inputs of every step, entered once; the fed token and the encoder frame are rewritten in place.
struct StepInputs {
  explicit StepInputs(std::int64_t encoderWidth) : encoderStep({1, encoderWidth, 1}, ml::DataType::float32) {
    const ml::MultiArray tokenLength = ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0});
    decoder = {{"token", token}, {"token_length", tokenLength}};
    joint = {{"encoder", encoderStep}};
    fused = {{"token", token}, {"token_length", tokenLength}, {"encoder", encoderStep}};
  }

  ml::MultiArray token{{1, 1}, ml::DataType::int32};
  ml::MultiArray encoderStep;
  ml::DictionaryFeatureProvider decoder;
  ml::DictionaryFeatureProvider joint;
  ml::DictionaryFeatureProvider fused;
};

Step runFused(const ml::Model& model, StepInputs& inputs, const ml::MultiArray& h, const ml::MultiArray& c) {
  inputs.fused.set("h_in", h);
  inputs.fused.set("c_in", c);
  const auto output = model.prediction(inputs.fused);
  return {requireOutput(output, "logits", "Fused decoder_joint failed"),
          requireOutput(output, "h_out", "Fused decoder_joint failed"),
          requireOutput(output, "c_out", "Fused decoder_joint failed")};
}

Step runSeparate(const Models& models, StepInputs& inputs, const ml::MultiArray& h, const ml::MultiArray& c) {
  inputs.decoder.set("h_in", h);
  inputs.decoder.set("c_in", c);
  const auto output = models.decoder->prediction(inputs.decoder);
  const ml::MultiArray decoderOut = requireOutput(output, "decoder_out", "Decoder failed");
  ml::MultiArray hOut = requireOutput(output, "h_out", "Decoder failed");
  ml::MultiArray cOut = requireOutput(output, "c_out", "Decoder failed");
  const auto& shape = decoderOut.shape();
  if (shape.size() != 3 || shape[0] < 1 || shape[2] < 1)
    throw ASRError::processingFailed("Decoder output has shape " + decoderOut.shapeDescription() +
                                     ", expected [1, H, steps]");
  const bool firstStepDense = decoderOut.dataType() == ml::DataType::float32 && shape[2] == 1 &&
                              decoderOut.isContiguous();
  inputs.joint.set("decoder", firstStepDense ? decoderOut : NemotronChunkArrays::sliceDecoderOutput(decoderOut));
  const auto joined = models.joint->prediction(inputs.joint);
  return {requireOutput(joined, "logits", "Joint failed"), std::move(hOut), std::move(cOut)};
}

}  // namespace

Decoded decode(const Models& models, const ml::MultiArray& encoded, State& state) {
  const auto& shape = encoded.shape();
  if (shape.size() != 3 || shape[0] < 1)
    throw ASRError::processingFailed("Encoder output has shape " + encoded.shapeDescription() +
                                     ", expected [1, D, frames]");
  Decoded decoded;
  const std::int64_t frames = shape[2];
  if (frames == 0) return decoded;

  StepInputs inputs(shape[1]);
  std::int32_t current = state.lastToken;
  ml::MultiArray h = state.hState;
  ml::MultiArray c = state.cState;
  for (std::int64_t t = 0; t < frames; ++t) {
    NemotronChunkArrays::extractEncoderStep(encoded, t, inputs.encoderStep);
    for (int emitted = 0; emitted < maxSymbolsPerFrame; ++emitted) {
      inputs.token.data<std::int32_t>()[0] = current;
      Step step = models.decoderJoint ? runFused(*models.decoderJoint, inputs, h, c) : runSeparate(models, inputs, h, c);
      const std::int64_t k = ArrayArgmax::argmax(step.logits);
      if (k < 0) throw ASRError::processingFailed("Joint returned no logits");
      if (k == models.blankIdx) break;
      decoded.tokenIds.push_back(k);
      decoded.frames.push_back(t);
      h = denseFloat32(step.hOut);
      c = denseFloat32(step.cOut);
      current = static_cast<std::int32_t>(k);
    }
  }
  state = {h, c, current};
  return decoded;
}

}  // namespace tessaro::NemotronGreedyDecoding
