// The warm-up at the end of a load: the encoder, one decode path and the
// batched joint each run once on zero inputs, so the first chunk of a stream
// does not pay for the runtime's first predictions. Results are dropped and
// failures ignored; the recognizer's state is only read.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include <functional>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Runs `step`; whatever it throws is dropped.
void ignoringFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
    // A warm-up prediction that fails only leaves that model cold.
  }
}

ml::MultiArray zeros(std::vector<std::int64_t> shape) { return ml::MultiArray(std::move(shape), ml::DataType::float32); }

ml::MultiArray oneInteger(std::vector<std::int64_t> shape, double value) {
  return ml::MultiArray::fromValues(std::move(shape), ml::DataType::int32, {value});
}

}  // namespace

void StreamingNemotronMultilingualAsrManager::warmupModels(const LoadedSet& loaded, std::int32_t promptId) const {
  const NemotronMultilingualModelSet& models = *loaded.models;
  const NemotronMultilingualStreamingConfig& config = models.config;
  const NemotronMultilingualStreamState& stream = loaded.stream;
  if (!models.encoder) return;

  ignoringFailure([&] {
    ml::DictionaryFeatureProvider inputs;
    inputs.set("mel", zeros({1, config.melFeatures, config.totalMelFrames}));
    inputs.set("mel_length", oneInteger({1}, static_cast<double>(config.totalMelFrames)));
    inputs.set("cache_channel", stream.cacheChannel);
    inputs.set("cache_time", stream.cacheTime);
    inputs.set("cache_len", stream.cacheLen);
    inputs.set("prompt_id", oneInteger({1}, promptId));
    models.encoder->prediction(inputs);
  });

  std::optional<ml::MultiArray> token;
  std::optional<ml::MultiArray> tokenLength;
  std::optional<ml::MultiArray> encoderFrame;
  try {
    token = oneInteger({1, 1}, static_cast<double>(config.blankIdx));
    tokenLength = oneInteger({1}, 1);
    encoderFrame = zeros({1, config.encoderDim, 1});
  } catch (const std::exception&) {
    return;
  }
  auto decoderInputs = [&] {
    ml::DictionaryFeatureProvider inputs;
    inputs.set("token", *token);
    inputs.set("token_length", *tokenLength);
    inputs.set("h_in", stream.hState);
    inputs.set("c_in", stream.cState);
    return inputs;
  };
  const auto& fused = models.decoderJointArgmax ? models.decoderJointArgmax : models.decoderJoint;
  if (fused) {
    ignoringFailure([&] {
      auto inputs = decoderInputs();
      inputs.set("encoder", *encoderFrame);
      fused->prediction(inputs);
    });
  } else if (models.decoder && models.joint) {
    ignoringFailure([&] { models.decoder->prediction(decoderInputs()); });
    ignoringFailure([&] {
      models.joint->prediction(ml::DictionaryFeatureProvider{{"encoder", *encoderFrame},
                                                            {"decoder", zeros({1, projectedWidth, 1})}});
    });
  }

  if (models.jointNoEncProjBatched) {
    ignoringFailure([&] {
      const ml::DictionaryFeatureProvider inputs{{"encoder_proj", zeros({1, models.jointNoEncProjBatchedK, projectedWidth})},
                                                 {"decoder", zeros({1, projectedWidth, 1})}};
      const auto& options = loaded.workspace->jointNoEncProjBatchedPredictionOptions;
      models.jointNoEncProjBatched->prediction(inputs, options ? *options : ml::PredictionOptions{});
    });
  }
  logger_.info("Model warm-up complete");
}

}  // namespace tessaro
