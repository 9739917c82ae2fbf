#pragma once
// The scripted backend: models whose outputs are deterministic functions of
// their inputs, written in C++ by tests and registered by name. A compiled
// model folder selects one with the backend "scripted" and the parameter
// "script" = its name; ScriptedModels::makeModel loads one without a folder.
//
// A script can also refuse to load, fail its N-th prediction, sleep inside
// every prediction, and it records its calls and the configurations it was
// loaded with. Scripts may be called from any number of threads at once, so
// their functions must be safe to run concurrently.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/ModelDescription.h"
#include "platform/ml/State.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::ml {

// What a script's function sees of one prediction.
struct ScriptedCall {
  const FeatureProvider& inputs;
  State* state;                              // null for a stateless prediction
  int64_t number;                            // 1 for the script's first prediction (over all its loads)
  const ModelConfiguration& configuration;   // of the loaded model
  const std::string& functionName;           // empty for a single-function model

  // The input array `name`. Throws MLError(featureMismatch) when missing or not an array.
  MultiArray input(std::string_view name) const;
};

using ScriptFunction = std::function<DictionaryFeatureProvider(const ScriptedCall& call)>;

struct ScriptedModel {
  // Used by makeModel, and by the writers as the description of a folder.
  ModelDescription description;
  // Computes the outputs; returns new arrays (or the inputs themselves).
  ScriptFunction predict;
  // When set, loading fails with MLError(loadFailed) and this text.
  std::optional<std::string> loadFailure;
  // When set, the prediction with this number (1-based) fails with
  // MLError(predictionFailed) and `predictionFailure`.
  std::optional<int64_t> failOnPrediction;
  std::string predictionFailure = "scripted prediction failure";
  // Slept inside every prediction, before computing.
  std::chrono::microseconds delay{0};
  // Whether calls keep deep copies of their inputs (off for benchmarks).
  bool recordInputs = true;
};

struct ScriptedCallRecord {
  int64_t number = 0;
  DictionaryFeatureProvider inputs;   // copies taken before the prediction ran (when recorded)
  bool stateful = false;
  std::string functionName;
  std::thread::id thread;
  bool failed = false;
};

// The registered script and what happened to it. Thread-safe.
class ScriptHandle {
public:
  const std::string& name() const { return name_; }
  int64_t predictionCount() const { return predictions_.load(); }
  std::vector<ScriptedCallRecord> calls() const;
  // The configuration of every load, in order (failed loads included).
  std::vector<ModelConfiguration> loads() const;
  void clearRecords();

  // Internal to the backend.
  ScriptHandle(std::string name, ScriptedModel model) : name_(std::move(name)), model_(std::move(model)) {}
  const ScriptedModel& model() const { return model_; }
  int64_t beginPrediction() { return predictions_.fetch_add(1) + 1; }
  void record(ScriptedCallRecord record);
  void recordLoad(const ModelConfiguration& configuration);

private:
  std::string name_;
  ScriptedModel model_;
  std::atomic<int64_t> predictions_{0};
  mutable std::mutex mutex_;
  std::vector<ScriptedCallRecord> calls_;
  std::vector<ModelConfiguration> loads_;
};

class ScriptedModels {
public:
  // Registers `model` under `name`, replacing any script of that name (models
  // already loaded keep the script they were loaded with).
  static std::shared_ptr<ScriptHandle> registerScript(std::string name, ScriptedModel model);
  static void unregisterScript(std::string_view name);
  // The registered script, or nullptr.
  static std::shared_ptr<ScriptHandle> find(std::string_view name);

  // A model computed by the script `name`, described by its description,
  // loaded as a folder would be (the load is recorded, a load failure thrown).
  // Loaded with a function name it is one function of a multifunction model:
  // every function of the script shares its states.
  static std::shared_ptr<Model> makeModel(std::string_view name, const ModelConfiguration& configuration = {});

  // The backend factory behind the built-in name "scripted".
  static std::unique_ptr<Backend> loadBackend(const BackendLoadRequest& request);

  static constexpr std::string_view backendName = "scripted";
  static constexpr std::string_view scriptParameter = "script";
};

}  // namespace platform::ml
