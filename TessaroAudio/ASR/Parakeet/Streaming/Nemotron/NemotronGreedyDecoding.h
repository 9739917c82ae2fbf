#pragma once
// Greedy transducer decoding of one chunk of Nemotron encoder output: for
// every encoder frame, prediction network and joint (or the fused model)
// step by step until the joint's largest logit is the blank or the frame has
// given ten tokens. The prediction network's state and the last token carry
// over from chunk to chunk.

#include "platform/ml/Model.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaro::NemotronGreedyDecoding {

inline constexpr int maxSymbolsPerFrame = 10;

struct Models {
  std::shared_ptr<const platform::ml::Model> decoder;
  std::shared_ptr<const platform::ml::Model> joint;
  // Used instead of the two when present.
  std::shared_ptr<const platform::ml::Model> decoderJoint;
  std::int64_t blankIdx = 1024;
};

struct State {
  platform::ml::MultiArray hState;  // dense float32 [layers, 1, hidden]
  platform::ml::MultiArray cState;
  std::int32_t lastToken;
};

struct Decoded {
  std::vector<std::int64_t> tokenIds;
  std::vector<std::int64_t> frames;  // the encoder frame of each token, within the chunk
};

// Decodes every frame of `encoded` ([1, D, T], any element type and layout)
// from `state` and leaves the state after the last step in it. Throws
// ASRError.processingFailed for a missing output ("Fused decoder_joint
// failed", "Decoder failed", "Joint failed"), an output whose shape breaks
// the copies or empty logits, and the runtime's errors unchanged; `state` is
// then left as it was.
Decoded decode(const Models& models, const platform::ml::MultiArray& encoded, State& state);

}  // namespace tessaro::NemotronGreedyDecoding
