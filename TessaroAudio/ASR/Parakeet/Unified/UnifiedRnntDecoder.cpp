/*
 * Runs greedy transducer decoding over a range of encoder frames. decode copies the stored token
 * and state into locals and runs the prediction network once. For each frame it asks the joint for
 * a token until the joint answers blank or maxSymbolsPerFrame tokens have been emitted. Each
 * emitted token advances the state and runs the prediction network again. The locals are written
 * back only after the whole loop, so a throw partway through leaves the stored state untouched.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedRnntDecoder.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedFeatureProviders.h"
#include "TessaroAudio/ASR/Shared/DenseFloatArray.h"

#include <cmath>
#include <cstdint>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Every missing output, whatever its name, throws the same "Unified decoder failed" message.
ml::MultiArray requireDecoderOutput(const ml::FeatureProvider& output, const char* name) {
  auto array = output.multiArray(name);
  if (!array) throw ASRError::processingFailed("Unified decoder failed");
  return *array;
}

}  // namespace

// config_ is declared before the state members, so validated() runs before zeroState reads
// decoderLayers and decoderHidden. It also runs before blankIdx is narrowed, and validate
// guarantees that blankIdx fits in 32 bits.
UnifiedRnntDecoder::UnifiedRnntDecoder(std::shared_ptr<const ml::Model> decoderModel,
                                       std::shared_ptr<const ml::Model> jointDecisionModel, UnifiedConfig config)
    : decoderModel_(std::move(decoderModel)),
      jointDecisionModel_(std::move(jointDecisionModel)),
      config_(config.validated()),
      hState_(zeroState(config_)),
      cState_(zeroState(config_)),
      lastToken_(static_cast<std::int32_t>(config_.blankIdx)) {}

// Both arrays are made before either is assigned, so a failure while making the second leaves the
// old state whole.
void UnifiedRnntDecoder::reset() {
  ml::MultiArray h = zeroState(config_);
  ml::MultiArray c = zeroState(config_);
  hState_ = std::move(h);
  cState_ = std::move(c);
  lastToken_ = static_cast<std::int32_t>(config_.blankIdx);
}

ml::MultiArray UnifiedRnntDecoder::zeroState(const UnifiedConfig& config) {
  return ml::MultiArray({config.decoderLayers, 1, config.decoderHidden}, ml::DataType::float32);
}

UnifiedRnntDecoder::DecoderStep UnifiedRnntDecoder::runDecoder(ml::DictionaryFeatureProvider& inputs,
                                                               const ml::MultiArray& targets, std::int32_t token,
                                                               const ml::MultiArray& h, const ml::MultiArray& c) const {
  // The token goes into the first element of `targets`. h and c are entered again on every run
  // because they change after each emitted token.
  targets.data<std::int32_t>()[0] = token;
  inputs.set("h_in", h);
  inputs.set("c_in", c);
  const auto output = decoderModel_->prediction(inputs);
  return {requireDecoderOutput(output, "decoder"), requireDecoderOutput(output, "h_out"),
          requireDecoderOutput(output, "c_out")};
}

std::vector<UnifiedRnntDecoder::Emission> UnifiedRnntDecoder::decode(const ml::MultiArray& encoded,
                                                                     std::int64_t frameBegin, std::int64_t frameEnd,
                                                                     std::int64_t globalFrameOffset) {
  const auto& shape = encoded.shape();
  if (shape.size() != 3 || shape[0] < 1)
    throw ASRError::processingFailed("Unified encoder output has shape " + encoded.shapeDescription() +
                                     ", expected [1, D, T]");
  // frameEnd == frameBegin is allowed and decodes nothing. The prediction network still runs once
  // below.
  if (frameBegin < 0 || frameEnd < frameBegin || frameEnd > shape[2])
    throw ASRError::processingFailed("Unified frame range [" + std::to_string(frameBegin) + ", " +
                                     std::to_string(frameEnd) + ") lies outside " + std::to_string(shape[2]) +
                                     " encoder frames");

  // The small inputs are made once per call; the fed token is rewritten in place.
  const ml::MultiArray targets({1, 1}, ml::DataType::int32);
  std::int32_t token = lastToken_;
  ml::MultiArray h = hState_;
  ml::MultiArray c = cState_;
  auto decoderInputs = UnifiedFeatureProviders::decoder(
      targets, ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0}), h, c);
  DecoderStep step = runDecoder(decoderInputs, targets, token, h, c);
  std::vector<Emission> emissions;
  const NemotronChunkArrays::EncoderSteps steps(encoded, frameBegin, frameEnd);
  for (std::int64_t t = frameBegin; t < frameEnd; ++t) {
    auto jointInputs = UnifiedFeatureProviders::jointDecision(steps.step(t), step.output);
    // A value of 0 for maxSymbolsPerFrame emits nothing, and each frame moves straight on to the
    // next.
    for (std::int64_t symbol = 0; symbol < config_.maxSymbolsPerFrame; ++symbol) {
      const auto joint = jointDecisionModel_->prediction(jointInputs);
      const auto tokenId = joint.multiArray("token_id");
      if (!tokenId) throw ASRError::processingFailed("Unified joint decision missing token_id");
      // Read as a 32-bit integer; a value no such integer holds counts as the blank.
      const double value = tokenId->value(0);
      // NaN, infinities and values outside int32 become the blank. A finite in-range value is
      // truncated, so 3.7 reads as 3.
      const bool readable = std::isfinite(value) && value >= INT32_MIN && value <= INT32_MAX;
      const std::int64_t k = readable ? static_cast<std::int64_t>(value) : config_.blankIdx;
      // A blank ends this frame without changing h, c, the token or the decoder output, so the
      // next frame reuses the same decoder step.
      if (k == config_.blankIdx) break;
      const auto prob = joint.multiArray("token_prob");
      emissions.push_back({k, globalFrameOffset + t, prob ? static_cast<float>(prob->value(0)) : 0.0f});
      // Only an emission commits a state. h and c become the state after feeding the previous
      // token, then the network runs on k from there. The stored state therefore always precedes
      // lastToken.
      h = denseFloat32(step.hOut);
      c = denseFloat32(step.cOut);
      token = static_cast<std::int32_t>(k);
      step = runDecoder(decoderInputs, targets, token, h, c);
      // encoder_step stays at frame t, so further symbols of the same frame see the updated
      // prediction.
      jointInputs.set("decoder_step", step.output);
    }
  }
  // The state is committed only after every frame decoded without a throw.
  lastToken_ = token;
  hState_ = h;
  cState_ = c;
  return emissions;
}

}  // namespace tessaro
