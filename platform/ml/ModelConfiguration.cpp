/*
 * Maps compute units to their names and raw integer values through one table, so the name lookup,
 * the name parser and the raw parser always agree.
 */
#include "platform/ml/ModelConfiguration.h"

#include <array>
#include <utility>

namespace platform::ml {
namespace {

// A new enumerator needs an entry here and a larger array size. Without it, its name reads
// "unknown" and neither parser accepts it.
constexpr std::array<std::pair<ComputeUnits, std::string_view>, 4> kUnits{{
    {ComputeUnits::cpuOnly, "cpuOnly"},
    {ComputeUnits::cpuAndGPU, "cpuAndGPU"},
    {ComputeUnits::all, "all"},
    {ComputeUnits::cpuAndNeuralEngine, "cpuAndNeuralEngine"},
}};

}  // namespace

std::string_view computeUnitsName(ComputeUnits units) {
  for (const auto& [candidate, name] : kUnits) {
    if (candidate == units) return name;
  }
  return "unknown";
}

std::optional<ComputeUnits> computeUnitsFromName(std::string_view text) {
  for (const auto& [units, name] : kUnits) {
    if (name == text) return units;
  }
  return std::nullopt;
}

std::optional<ComputeUnits> computeUnitsFromRaw(int raw) {
  for (const auto& [units, name] : kUnits) {
    // Raw values are the enumerators' underlying ints: 3 gives cpuAndNeuralEngine, while 4 or -1
    // give nullopt.
    if (static_cast<int>(units) == raw) return units;
  }
  return std::nullopt;
}

}  // namespace platform::ml
