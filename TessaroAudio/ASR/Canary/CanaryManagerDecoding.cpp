// The decoding half of the Canary recognizer: the encoder frames turned into
// the decoder's context, greedy decoding and the choice of a token.

#include "TessaroAudio/ASR/Canary/CanaryManager.h"

#include "TessaroAudio/ASR/Canary/CanaryConfig.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "platform/ml/FeatureProvider.h"

#include <algorithm>

namespace tessaro {

namespace ml = platform::ml;

namespace {

constexpr std::int64_t frames = CanaryConfig::encoderFrames;
constexpr std::int64_t hiddenSize = CanaryConfig::encoderHidden;

// The encoder and decoder outputs are read through their strides at fixed
// positions, so a smaller output would be read past its end.
void requireShape(const ml::MultiArray& array, const char* model, const char* output, bool fits,
                  const std::string& expected) {
  // Passes only for rank 3 with batch 1 plus the caller's own test on the other two dimensions.
  // Each caller puts a rank check first in that test, so it never reads a missing dimension.
  if (array.rank() == 3 && array.shape()[0] == 1 && fits) return;
  throw ASRError::processingFailed(std::string("Canary ") + model + " output `" + output + "` has shape " +
                                   array.shapeDescription() + "; expected " + expected);
}

}  // namespace

// Reorders the encoder's channel-first [1, 1024, frames] output into [1, 188, 1024], one row per
// frame. It reads through the strides, so any memory layout works. Only the first 188 frames are
// used, even when the encoder gives more.
CanaryManager::DecoderContext CanaryManager::makeDecoderContext(const ml::MultiArray& encoder,
                                                                std::int64_t encoderLength) {
  requireShape(encoder, "encoder", "encoder",
               encoder.rank() == 3 && encoder.shape()[1] == hiddenSize && encoder.shape()[2] >= frames,
               "[1, 1024, at least 188]");
  const ml::MultiArray embeddings({1, frames, hiddenSize}, ml::DataType::float32);
  const ArrayElementReader read(encoder);
  const std::int64_t channelStride = encoder.strides()[1], timeStride = encoder.strides()[2];
  float* rows = embeddings.data<float>();
  for (std::int64_t t = 0; t < frames; ++t)
    for (std::int64_t c = 0; c < hiddenSize; ++c) rows[t * hiddenSize + c] = read.at(c * channelStride + t * timeStride);

  // A count of 0 or less still unmasks the first frame.
  const std::int64_t valid = std::clamp<std::int64_t>(encoderLength, 1, frames);
  // Only the first valid entries of the mask are set to 1. For example, a length of 100 marks
  // frames 0 to 99, and a length of 500 marks all 188.
  const ml::MultiArray mask({1, frames}, ml::DataType::float32);
  std::fill_n(mask.data<float>(), valid, 1.0f);
  return {embeddings, mask};
}

// The decoder's fixed sequence length is the last dimension of its declared input_ids shape. A
// missing input, constraint or shape falls back to 128, and a negative declared size becomes 0.
std::int64_t CanaryManager::decoderLength() const {
  const auto* input = models_.decoder->modelDescription().input("input_ids");
  if (input == nullptr || !input->multiArrayConstraint || input->multiArrayConstraint->shape.empty())
    return CanaryConfig::maxDecoderSteps;
  return std::max<std::int64_t>(input->multiArrayConstraint->shape.back(), 0);
}

std::vector<std::int64_t> CanaryManager::greedyDecode(const DecoderContext& context) const {
  const std::int64_t length = decoderLength();
  const auto promptLength = static_cast<std::int64_t>(prompt_.size());
  const ml::MultiArray inputIds({1, length}, ml::DataType::int32);
  const ml::MultiArray decoderMask({1, length}, ml::DataType::float32);
  std::int32_t* ids = inputIds.data<std::int32_t>();
  float* filled = decoderMask.data<float>();
  // Prompt ids fill the first positions and are marked as filled in the decoder mask; a prompt
  // longer than the sequence is cut to fit.
  for (std::int64_t p = 0; p < std::min(length, promptLength); ++p) {
    ids[p] = prompt_[static_cast<std::size_t>(p)];
    filled[p] = 1.0f;
  }
  // When the prompt fills the whole sequence there is no room to generate, so no tokens come back.
  if (promptLength >= length) return {};

  const ml::MultiArray hidden({1, hiddenSize}, ml::DataType::float32);
  float* state = hidden.data<float>();
  std::vector<std::int64_t> tokens;
  // Each step reruns the whole decoder over the full fixed-length sequence; only the filled
  // positions and the mask grow.
  for (std::int64_t position = promptLength;;) {
    const auto decoded = models_.decoder->prediction(ml::DictionaryFeatureProvider{
        {"input_ids", inputIds},
        {"decoder_mask", decoderMask},
        {"encoder_embeddings", context.embeddings},
        {"encoder_mask", context.encoderMask}});
    const auto decoder = decoded.multiArray("decoder");
    if (!decoder) throw ASRError::processingFailed("Canary decoder produced no `decoder`");
    requireShape(*decoder, "decoder", "decoder",
                 decoder->rank() == 3 && decoder->shape()[1] >= length && decoder->shape()[2] == hiddenSize,
                 "[1, at least " + std::to_string(length) + ", 1024]");

    // The state at the last filled position predicts the next token.
    const ArrayElementReader read(*decoder);
    // Example: with a 10-token prompt, the first step reads the state at position 9 (the last
    // prompt token), and the token it picks goes to position 10.
    const std::int64_t base = (position - 1) * decoder->strides()[1], channelStride = decoder->strides()[2];
    for (std::int64_t c = 0; c < hiddenSize; ++c) state[c] = read.at(base + c * channelStride);

    const auto projected = models_.projection->prediction(ml::DictionaryFeatureProvider{{"hidden", hidden}});
    const auto logits = projected.multiArray("logits");
    if (!logits) throw ASRError::processingFailed("Canary projection produced no `logits`");
    const std::int64_t token = argmax(*logits);
    // The end token stops decoding and is not kept.
    if (token == CanaryConfig::eosId) break;

    tokens.push_back(token);
    ids[position] = static_cast<std::int32_t>(token);
    filled[position] = 1.0f;
    // A full sequence stops decoding without an end token, so at most length minus prompt length
    // tokens come back, e.g. 128 - 10 = 118.
    if (++position == length) break;
  }
  return tokens;
}

// Clamped at 0, so decoding always gets a non-negative index even if the shared argmax returns a
// negative one.
std::int64_t CanaryManager::argmax(const ml::MultiArray& logits) {
  return std::max<std::int64_t>(ArrayArgmax::argmax(logits), 0);
}

}  // namespace tessaro
