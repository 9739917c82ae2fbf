/*
 * Runs greedy transducer decoding over one encoder chunk, using either the fused decoder_joint
 * model or the decoder followed by the joint. StepInputs holds the feature dictionaries that every
 * prediction reads. decode writes the fed token and state into them only after a non-blank token,
 * and writes the encoder frame once per frame. Each step yields logits plus new h and c, and the
 * argmax either ends the frame (blank) or records a token and feeds it back. The caller's State is
 * written only at the end, so a throw partway through leaves it as it was.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronGreedyDecoding.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "TessaroAudio/ASR/Shared/DenseFloatArray.h"

namespace tessaro::NemotronGreedyDecoding {

namespace ml = platform::ml;

namespace {

// Returns the array the provider gives under `name`, or throws processingFailed carrying `failure`
// when it gives none.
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

// The inputs of every step, entered once: the fed token is rewritten in
// place, the state entered again only when a token changed it, the frame
// once per frame.
struct StepInputs {
  // The constructor body runs after every member is initialised, so stateInputs() can already pick
  // the fused or decoder dictionary; token_length is a constant 1, entered once.
  explicit StepInputs(bool fusedPath) : fusedPath(fusedPath) {
    const ml::MultiArray tokenLength = ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0});
    stateInputs() = {{"token", token}, {"token_length", tokenLength}};
  }

  // On the fused path both routes lead to the one fused dictionary; otherwise the state goes to
  // the decoder and the frame to the joint.
  ml::DictionaryFeatureProvider& stateInputs() { return fusedPath ? fused : decoder; }
  ml::DictionaryFeatureProvider& frameInputs() { return fusedPath ? fused : joint; }

  // decode calls this once before the first frame and again after each emitted token.
  void setState(std::int32_t fed, const ml::MultiArray& h, const ml::MultiArray& c) {
    token.data<std::int32_t>()[0] = fed;
    stateInputs().set("h_in", h);
    stateInputs().set("c_in", c);
  }

  const bool fusedPath;
  ml::MultiArray token{{1, 1}, ml::DataType::int32};
  ml::DictionaryFeatureProvider decoder;
  ml::DictionaryFeatureProvider joint;
  ml::DictionaryFeatureProvider fused;
};

Step runFused(const ml::Model& model, StepInputs& inputs) {
  const auto output = model.prediction(inputs.fused);
  return {requireOutput(output, "logits", "Fused decoder_joint failed"),
          requireOutput(output, "h_out", "Fused decoder_joint failed"),
          requireOutput(output, "c_out", "Fused decoder_joint failed")};
}

// The joint's dictionary already holds the current encoder frame; this adds the decoder's output
// under "decoder".
Step runSeparate(const Models& models, StepInputs& inputs) {
  const auto output = models.decoder->prediction(inputs.decoder);
  const ml::MultiArray decoderOut = requireOutput(output, "decoder_out", "Decoder failed");
  ml::MultiArray hOut = requireOutput(output, "h_out", "Decoder failed");
  ml::MultiArray cOut = requireOutput(output, "c_out", "Decoder failed");
  const auto& shape = decoderOut.shape();
  if (shape.size() != 3 || shape[0] < 1 || shape[2] < 1)
    throw ASRError::processingFailed("Decoder output has shape " + decoderOut.shapeDescription() +
                                     ", expected [1, H, steps]");
  // A contiguous float32 output with exactly one step is passed on as is; any other type, layout
  // or step count goes through sliceDecoderOutput.
  const bool firstStepDense = decoderOut.dataType() == ml::DataType::float32 && shape[2] == 1 &&
                              decoderOut.isContiguous();
  inputs.joint.set("decoder", firstStepDense ? decoderOut : NemotronChunkArrays::sliceDecoderOutput(decoderOut));
  const auto joined = models.joint->prediction(inputs.joint);
  return {requireOutput(joined, "logits", "Joint failed"), std::move(hOut), std::move(cOut)};
}

}  // namespace

Decoded decode(const Models& models, const ml::MultiArray& encoded, State& state) {
  const auto& shape = encoded.shape();
  // Only rank and batch are checked here; a chunk of zero frames returns no tokens and leaves
  // `state` untouched.
  if (shape.size() != 3 || shape[0] < 1)
    throw ASRError::processingFailed("Encoder output has shape " + encoded.shapeDescription() +
                                     ", expected [1, D, frames]");
  Decoded decoded;
  const std::int64_t frames = shape[2];
  if (frames == 0) return decoded;

  // The fused path is taken whenever decoderJoint is set, whatever decoder and joint hold.
  StepInputs inputs(models.decoderJoint != nullptr);
  const NemotronChunkArrays::EncoderSteps steps(encoded, 0, frames);
  // Local copies let `state` be replaced only after every frame succeeded.
  std::int32_t current = state.lastToken;
  ml::MultiArray h = state.hState;
  ml::MultiArray c = state.cState;
  inputs.setState(current, h, c);
  for (std::int64_t t = 0; t < frames; ++t) {
    inputs.frameInputs().set("encoder", steps.step(t));
    // After the tenth non-blank token the frame ends without a blank. Example: tokens 5, 7 and
    // then blank at frame 3 append 5, 7 to tokenIds and 3, 3 to frames.
    for (int emitted = 0; emitted < maxSymbolsPerFrame; ++emitted) {
      Step step = models.decoderJoint ? runFused(*models.decoderJoint, inputs) : runSeparate(models, inputs);
      const std::int64_t k = ArrayArgmax::argmax(step.logits);
      if (k < 0) throw ASRError::processingFailed("Joint returned no logits");
      // A blank changes neither h, c nor the fed token, so the next frame's decoder step sees the
      // same inputs again.
      if (k == models.blankIdx) break;
      decoded.tokenIds.push_back(k);
      decoded.frames.push_back(t);
      // The new state is converted with denseFloat32 before it is fed back and stored.
      h = denseFloat32(step.hOut);
      c = denseFloat32(step.cOut);
      current = static_cast<std::int32_t>(k);
      inputs.setState(current, h, c);
    }
  }
  state = {h, c, current};
  return decoded;
}

}  // namespace tessaro::NemotronGreedyDecoding
