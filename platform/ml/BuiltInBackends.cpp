#include "platform/ml/Backend.h"
#include "platform/ml/ScriptedModels.h"

#include <array>
#include <utility>

namespace platform::ml {
namespace {

// Every backend a manifest may name. Nothing else can be added at run time:
// what computes a model is always code of this program.
const std::array<std::pair<std::string_view, BackendFactory>, 1>& table() {
  static const std::array<std::pair<std::string_view, BackendFactory>, 1> backends{{
      {ScriptedModels::backendName, &ScriptedModels::loadBackend},
  }};
  return backends;
}

}  // namespace

const BackendFactory* builtInBackend(std::string_view name) {
  for (const auto& [candidate, factory] : table()) {
    if (candidate == name) return &factory;
  }
  return nullptr;
}

std::vector<std::string> builtInBackendNames() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : table()) names.emplace_back(name);
  return names;
}

}  // namespace platform::ml
