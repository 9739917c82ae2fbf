#pragma once
// The two functions of the stateful PocketTTS model ("pocket_state"): one
// prefills a voice and text into the model's state, the other generates one
// step from it. Loaded by the model store for the aneState placement; a value
// shared read-only.

#include "platform/ml/Model.h"

#include <memory>

namespace tessaro {

struct PocketTtsStateModels {
  std::shared_ptr<platform::ml::Model> prefill;
  std::shared_ptr<platform::ml::Model> generate;
};

}  // namespace tessaro
