#pragma once
// The tensor names of the streaming Mimi decoder: its audio output and, for
// each state input, the output that carries the state's next value. Outputs
// named like their input pair by name; the others pair by declared shape, in
// the order of the numbers their names end in. An immutable value, computed
// once per model load.

#include "platform/ml/Model.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

struct PocketTtsMimiKeys {
  class DiscoveryError : public std::runtime_error {
  public:
    enum class Kind { unmatchedStateInput, missingAudioOutput };

    static DiscoveryError unmatchedStateInput(const std::string& name, const std::vector<int64_t>& shape);
    static DiscoveryError missingAudioOutput();

    Kind kind() const { return kind_; }

  private:
    DiscoveryError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
  };

  struct StatePair {
    std::string input;
    std::string output;
    bool operator==(const StatePair&) const = default;
  };

  // The first output of shape [1, 1, 1920].
  std::string audioOutput;
  // In the fixed state order of stateOrder; inputs outside it get no pair.
  std::vector<StatePair> stateMapping;
  // Every multi-array input except "latent", with its declared shape.
  std::map<std::string, std::vector<int64_t>> stateShapes;

  bool operator==(const PocketTtsMimiKeys&) const = default;

  // The 24 state inputs of the decoder, in the order they are paired.
  static const std::vector<std::string>& stateOrder();

  // Throws DiscoveryError.
  static PocketTtsMimiKeys discover(const platform::ml::Model& model);
  static PocketTtsMimiKeys discover(const platform::ml::ModelDescription& description);
};

}  // namespace tessaro
