#pragma once
// The model-facing steps around one joint-network call: bringing the
// prediction network's projection into the joint's input layout, running the
// joint on prepared, reused buffers, and reading and checking its outputs.
//
// Not synchronised: the prediction options are shared with the decoding loop
// and rewritten on every call, so one instance serves one decode at a time.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/EncoderFrameView.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtJointInputProvider.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

struct TdtJointDecision {
  int64_t tokenId = 0;
  float probability = 0;
  int64_t durationIndex = 0;
  std::optional<std::vector<int64_t>> topKIds;
  std::optional<std::vector<float>> topKLogits;
};

class TdtModelInference {
public:
  static constexpr int64_t decoderHiddenSize = 640;

  TdtModelInference() : predictionOptions_(std::make_shared<platform::ml::PredictionOptions>()) {}
  explicit TdtModelInference(std::shared_ptr<platform::ml::PredictionOptions> options)
      : predictionOptions_(std::move(options)) {}

  // Copies frame `timeIndex` into the provider's encoder step buffer (through
  // `encoderDestination` with `encoderDestinationStride`), runs the joint model with the three
  // one-element output backings, and decodes its outputs. The top-K lists are
  // read only when `needsTopK`. Throws ASRError.processingFailed for missing
  // or malformed outputs and the runtime's MLError for a failed prediction.
  // The decoder step buffer of the provider must already hold the
  // normalized projection.
  TdtJointDecision runJointPrepared(const EncoderFrameView& encoderFrames, int64_t timeIndex,
                                    const platform::ml::Model& model, float* encoderDestination,
                                    int64_t encoderDestinationStride,
                                    const ReusableJointInputProvider& inputProvider,
                                    const platform::ml::MultiArray& tokenIdBacking,
                                    const platform::ml::MultiArray& tokenProbBacking,
                                    const platform::ml::MultiArray& durationBacking, bool needsTopK) const;

  // Copies the 640 values of the prediction network's "decoder" output
  // ([1, 640, 1] or [1, 1, 640], float32, any strides) into `destination`
  // ([1, 640, 1] float32), or into a new aligned array when none is given,
  // and returns it. Throws ASRError.processingFailed for any other layout.
  platform::ml::MultiArray normalizeDecoderProjection(
      const platform::ml::MultiArray& projection,
      const std::optional<platform::ml::MultiArray>& destination = std::nullopt) const;

  // Reads the joint's outputs after a prediction written into the backings.
  // Throws like runJointPrepared.
  static TdtJointDecision decodeJointOutputs(const platform::ml::FeatureProvider& outputs, bool needsTopK);

  platform::ml::PredictionOptions& predictionOptions() const { return *predictionOptions_; }

private:
  std::shared_ptr<platform::ml::PredictionOptions> predictionOptions_;
};

}  // namespace tessaro
