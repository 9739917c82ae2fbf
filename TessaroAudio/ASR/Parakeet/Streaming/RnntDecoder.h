#pragma once
// Greedy transducer decoding of a streaming encoder's output with an
// end-of-utterance stop, for the end-of-utterance model whose vocabulary holds,
// besides the word pieces and the blank (1026), a token that marks the end of
// an utterance (1024). The prediction network's state carries over from one
// call to the next, so consecutive chunks of a stream decode as one sequence.
//
// A step runs either on the prediction and joint networks (two predictions)
// or on one fused model (one prediction) when it is given.
//
// Not synchronised: a decoder belongs to one recognizer, which calls it from
// one operation at a time.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Model.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

// "RNNT decoder missing expected output: <name>".
class RnntDecoderError : public std::runtime_error {
public:
  static RnntDecoderError missingOutput(const std::string& name);
  const std::string& outputName() const { return name_; }

private:
  RnntDecoderError(const std::string& description, std::string name)
      : std::runtime_error(description), name_(std::move(name)) {}
  std::string name_;
};

struct DecodeResult {
  std::vector<std::int64_t> tokenIds;
  // The encoder frame (within the decoded output) of each token.
  std::vector<std::int64_t> tokenFrames;
  // Decoding stopped on the end-of-utterance token.
  bool eouDetected = false;
};

class RnntDecoder {
public:
  static constexpr std::int32_t blankId = 1026;
  static constexpr std::int32_t eouId = 1024;
  static constexpr int maxSymbolsPerStep = 2;
  static constexpr std::int64_t hiddenSize = 640;
  static constexpr std::int64_t layers = 1;

  // `fusedModel` may be null; when present every step uses it.
  RnntDecoder(std::shared_ptr<const platform::ml::Model> decoderModel,
              std::shared_ptr<const platform::ml::Model> jointModel,
              std::shared_ptr<const platform::ml::Model> fusedModel);
  ~RnntDecoder();
  RnntDecoder(const RnntDecoder&) = delete;
  RnntDecoder& operator=(const RnntDecoder&) = delete;

  // Zero states of shape [1, 1, 640] and the blank as last token.
  void resetState();

  // Decodes frames skipFrames … min(T, validOutLen) − 1 of `encoderOutput`
  // ([1, H, T], any element type and layout, read through its strides).
  // Frame numbers in the result count from the start of `encoderOutput`;
  // `timeOffset` is the caller's bookkeeping only. The state is stored only
  // when the call succeeds: a failure (the models' errors, RnntDecoderError,
  // ASRError for an output of the wrong shape) leaves it as it was, so the
  // same output can be decoded again.
  DecodeResult decodeWithEOU(const platform::ml::MultiArray& encoderOutput, std::int64_t timeOffset,
                             std::int64_t skipFrames, std::optional<std::int64_t> validOutLen);

  std::int32_t lastToken() const { return lastToken_; }
  const platform::ml::MultiArray& hState() const { return hState_; }
  const platform::ml::MultiArray& cState() const { return cState_; }
  bool usesFusedModel() const { return fusedModel_ != nullptr; }

private:
  struct StepState {
    std::int32_t lastToken;
    platform::ml::MultiArray h;
    platform::ml::MultiArray c;
  };
  struct StepResult {
    std::int32_t token;
    platform::ml::MultiArray h;
    platform::ml::MultiArray c;
  };
  // Inputs reused by every step.
  struct StepInputs;

  static platform::ml::MultiArray makeZeroState(std::int64_t layers, std::int64_t hiddenSize);
  static void extractEncoderStep(const platform::ml::MultiArray& source, std::int64_t timeIndex, std::int64_t hiddenDim,
                                 const platform::ml::MultiArray& destination);
  static platform::ml::MultiArray sliceDecoderStep(const platform::ml::MultiArray& decoderOutput);
  StepResult runReferenceStep(StepInputs& inputs) const;
  StepResult runFusedStep(StepInputs& inputs) const;

  std::shared_ptr<const platform::ml::Model> decoderModel_;
  std::shared_ptr<const platform::ml::Model> jointModel_;
  std::shared_ptr<const platform::ml::Model> fusedModel_;
  platform::ml::MultiArray hState_;
  platform::ml::MultiArray cState_;
  std::int32_t lastToken_ = blankId;
  std::unique_ptr<StepInputs> inputs_;
};

}  // namespace tessaro
