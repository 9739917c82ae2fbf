#pragma once
// How a model is loaded and how one prediction is run.

#include "platform/ml/MultiArray.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ml {

// The processors a model may run on. The raw values are the runtime's.
enum class ComputeUnits : int {
  cpuOnly = 0,
  cpuAndGPU = 1,
  all = 2,
  cpuAndNeuralEngine = 3,
};

// "cpuOnly", "cpuAndGPU", "all", "cpuAndNeuralEngine".
std::string_view computeUnitsName(ComputeUnits units);
std::optional<ComputeUnits> computeUnitsFromName(std::string_view name);
std::optional<ComputeUnits> computeUnitsFromRaw(int raw);

// A value: every copy is independent. The backends here compute on the CPU
// whatever the units say; the choice is kept and reported (loaded models
// record the configuration they were loaded with).
struct ModelConfiguration {
  ComputeUnits computeUnits = ComputeUnits::all;
  bool allowLowPrecisionAccumulationOnGPU = false;
  // The function of a multifunction model to load; nullopt loads the default one.
  std::optional<std::string> functionName;
};

struct PredictionOptions {
  // Preallocated arrays, by output name, that a prediction writes its outputs
  // into; the output's value is then this very array. A backing may also be
  // one of the prediction's inputs: outputs are computed from the inputs
  // before any backing is written. A backing's shape must equal the output's.
  std::map<std::string, MultiArray, std::less<>> outputBackings;
};

}  // namespace platform::ml
