#pragma once
// Greedy transducer decoding of the Unified encoder's output with a
// recurrent prediction network ("decoder") and a single-step joint network
// that already answers the chosen token and its probability. The prediction
// network's state carries over from one call to the next, so consecutive
// frame ranges decode as one sequence; the offline recognizer resets it
// before every window.
//
// The stored state (lastToken, hState, cState) is the input of the next
// prediction-network run: the state before lastToken was fed. A call that
// fails leaves it as it was and returns nothing.
//
// Not synchronised: a decoder belongs to one recognizer, which calls it from
// one operation at a time.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Model.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaro {

class UnifiedRnntDecoder {
public:
  struct Emission {
    std::int64_t token = 0;
    std::int64_t frame = 0;  // global encoder frame
    float prob = 0;          // the joint's probability of the token; 0 when it gives none
    bool operator==(const Emission&) const = default;
  };

  // Throws ASRError.processingFailed for a configuration validate() refuses
  // (a blank id beyond 32 bits among others), the runtime's error when the
  // state arrays cannot be made.
  UnifiedRnntDecoder(std::shared_ptr<const platform::ml::Model> decoderModel,
                     std::shared_ptr<const platform::ml::Model> jointDecisionModel, UnifiedConfig config);

  // Zero states and the blank as last token.
  void reset();

  // Decodes local frames [frameBegin, frameEnd) of `encoded` ([1, D, T], any
  // element type and layout); each emission's frame is globalFrameOffset +
  // its local frame. Runs the prediction network once even for an empty
  // range. Throws ASRError.processingFailed for a missing output ("Unified
  // decoder failed", "Unified joint decision missing token_id") or a range or
  // array outside [1, D, T], and the runtime's errors unchanged.
  std::vector<Emission> decode(const platform::ml::MultiArray& encoded, std::int64_t frameBegin,
                               std::int64_t frameEnd, std::int64_t globalFrameOffset);

  const UnifiedConfig& config() const { return config_; }
  std::int32_t lastToken() const { return lastToken_; }
  const platform::ml::MultiArray& hState() const { return hState_; }
  const platform::ml::MultiArray& cState() const { return cState_; }

private:
  struct DecoderStep {
    platform::ml::MultiArray output;
    platform::ml::MultiArray hOut;
    platform::ml::MultiArray cOut;
  };

  // Runs the prediction network on `inputs` after entering the token and state.
  DecoderStep runDecoder(platform::ml::DictionaryFeatureProvider& inputs, const platform::ml::MultiArray& targets,
                         std::int32_t token, const platform::ml::MultiArray& h, const platform::ml::MultiArray& c) const;
  static platform::ml::MultiArray zeroState(const UnifiedConfig& config);

  std::shared_ptr<const platform::ml::Model> decoderModel_;
  std::shared_ptr<const platform::ml::Model> jointDecisionModel_;
  UnifiedConfig config_;
  platform::ml::MultiArray hState_;
  platform::ml::MultiArray cState_;
  std::int32_t lastToken_;
};

}  // namespace tessaro
