#pragma once
// The state of a stateful model: one named buffer per state the model
// declares, created zeroed by Model::makeState and read and updated in place by
// every prediction made with it. Copies share the buffers; predictions with
// one state must not run at the same time (each stream owns its own state).

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

class State {
public:
  using Buffers = std::map<std::string, MultiArray, std::less<>>;

  // The buffer named `name`, with its strides. Throws MLError(featureMismatch)
  // when the model declares no such state.
  const MultiArray& buffer(std::string_view name) const;
  std::vector<std::string> names() const;
  const Buffers& buffers() const { return buffers_; }

private:
  friend class Model;
  State(uint64_t modelIdentity, Buffers buffers) : modelIdentity_(modelIdentity), buffers_(std::move(buffers)) {}

  uint64_t modelIdentity_;
  Buffers buffers_;
};

}  // namespace platform::ml
