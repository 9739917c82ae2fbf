/*
 * Reads a model state's named buffers: a lookup by name that throws featureMismatch when the name
 * is absent, and the names in the map's sorted order.
 */
#include "platform/ml/State.h"

#include "platform/ml/MLError.h"

namespace platform::ml {

const MultiArray& State::buffer(std::string_view name) const {
  // The std::less<> comparator lets the view be looked up without building a string.
  auto it = buffers_.find(name);
  if (it == buffers_.end()) {
    throw MLError(MLError::Code::featureMismatch, "the model has no state named '" + std::string(name) + "'");
  }
  return it->second;
}

std::vector<std::string> State::names() const {
  std::vector<std::string> names;
  for (const auto& [name, buffer] : buffers_) names.push_back(name);
  return names;
}

}  // namespace platform::ml
