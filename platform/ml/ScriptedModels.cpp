/*
 * Keeps a process-wide registry of scripts by name and loads them either through makeModel or
 * through a folder's "script" parameter. Each load is wrapped in a ScriptedBackend whose predict
 * numbers the call, may snapshot the inputs, sleeps, injects the configured failure and then runs
 * the script's function. Both successful and failed predictions are appended as records under the
 * handle's own mutex. Loads are recorded before a load failure is thrown. Replacing or removing a
 * name in the registry leaves backends that already hold the shared handle untouched.
 */
#include "platform/ml/ScriptedModels.h"

#include "platform/ml/MLError.h"

#include <map>

namespace platform::ml {
namespace {

// One mutex guards every access to the map. The map is a function-local static, so it is built on
// first use, and std::less<> lets lookups take a string_view without building a std::string.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<ScriptHandle>, std::less<>>& registry() {
  static std::map<std::string, std::shared_ptr<ScriptHandle>, std::less<>> scripts;
  return scripts;
}

// Arrays are duplicated into fresh dense storage because MultiArray handles share their elements,
// so a plain copy would let later writes by the caller or the script change the recorded inputs.
// Absent values are skipped, and values that are not arrays are copied as they are.
DictionaryFeatureProvider deepCopy(const FeatureProvider& inputs) {
  DictionaryFeatureProvider copy;
  for (const auto& name : inputs.featureNames()) {
    auto value = inputs.featureValue(name);
    if (!value) continue;
    if (const MultiArray* array = value->multiArray()) {
      MultiArray duplicate(array->shape(), array->dataType());
      duplicate.copyFrom(*array);
      copy.set(name, duplicate);
    } else {
      copy.set(name, *value);
    }
  }
  return copy;
}

class ScriptedBackend final : public Backend {
public:
  ScriptedBackend(std::shared_ptr<ScriptHandle> script, ModelConfiguration configuration, std::string functionName)
      : script_(std::move(script)), configuration_(std::move(configuration)), functionName_(std::move(functionName)) {}

  // The number is taken before any check, so it counts every prediction over all loads of the
  // script. For example, with failOnPrediction = 3 the third call fails, whichever model made it.
  // Inputs are copied before the sleep and the script run, so the record shows them as passed in.
  DictionaryFeatureProvider predict(const FeatureProvider& inputs, State* state) const override {
    const ScriptedModel& model = script_->model();
    const int64_t number = script_->beginPrediction();
    ScriptedCallRecord record;
    record.number = number;
    record.stateful = state != nullptr;
    record.functionName = functionName_;
    record.thread = std::this_thread::get_id();
    if (model.recordInputs) record.inputs = deepCopy(inputs);
    if (model.delay.count() > 0) std::this_thread::sleep_for(model.delay);
    // The injected failure is recorded with failed set and thrown without calling the script's
    // function.
    if (model.failOnPrediction && *model.failOnPrediction == number) {
      record.failed = true;
      script_->record(std::move(record));
      throw MLError(MLError::Code::predictionFailed, model.predictionFailure);
    }
    ScriptedCall call{inputs, state, number, configuration_, functionName_};
    try {
      // A script without a predict function returns empty outputs.
      DictionaryFeatureProvider outputs = model.predict ? model.predict(call) : DictionaryFeatureProvider{};
      script_->record(std::move(record));
      return outputs;
    } catch (...) {
      record.failed = true;
      script_->record(std::move(record));
      throw;
    }
  }

private:
  std::shared_ptr<ScriptHandle> script_;
  ModelConfiguration configuration_;
  std::string functionName_;
};

// An unknown name throws without recording anything. For a known name the configuration is
// recorded before loadFailure is checked, so refused loads still appear in loads().
std::shared_ptr<ScriptHandle> loadScript(std::string_view name, const ModelConfiguration& configuration) {
  auto script = ScriptedModels::find(name);
  if (!script) {
    throw MLError(MLError::Code::loadFailed, "no scripted model named '" + std::string(name) + "' is registered");
  }
  script->recordLoad(configuration);
  if (script->model().loadFailure) throw MLError(MLError::Code::loadFailed, *script->model().loadFailure);
  return script;
}

}  // namespace

// The returned handle shares elements with the input, so writing through it changes the caller's
// array.
MultiArray ScriptedCall::input(std::string_view name) const {
  auto array = inputs.multiArray(name);
  if (!array) throw MLError(MLError::Code::featureMismatch, "input '" + std::string(name) + "' holds no multi-array");
  return *array;
}

// Returns a copy taken under the lock, so readers do not block recording for longer than the copy.
std::vector<ScriptedCallRecord> ScriptHandle::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<ModelConfiguration> ScriptHandle::loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

void ScriptHandle::clearRecords() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  loads_.clear();
}

void ScriptHandle::record(ScriptedCallRecord record) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(record));
}

void ScriptHandle::recordLoad(const ModelConfiguration& configuration) {
  std::lock_guard lock(mutex_);
  loads_.push_back(configuration);
}

// The handle is built outside the lock. insert_or_assign replaces any entry of the same name,
// while models holding the old handle keep it alive.
std::shared_ptr<ScriptHandle> ScriptedModels::registerScript(std::string name, ScriptedModel model) {
  auto handle = std::make_shared<ScriptHandle>(name, std::move(model));
  std::lock_guard lock(registryMutex);
  registry().insert_or_assign(std::move(name), handle);
  return handle;
}

void ScriptedModels::unregisterScript(std::string_view name) {
  std::lock_guard lock(registryMutex);
  auto it = registry().find(name);
  if (it != registry().end()) registry().erase(it);
}

std::shared_ptr<ScriptHandle> ScriptedModels::find(std::string_view name) {
  std::lock_guard lock(registryMutex);
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::shared_ptr<Model> ScriptedModels::makeModel(std::string_view name, const ModelConfiguration& configuration) {
  auto script = loadScript(name, configuration);
  std::string functionName = configuration.functionName.value_or("");
  auto backend = std::make_unique<ScriptedBackend>(script, configuration, functionName);
  // The functions of one script share their states, as a multifunction model's do.
  const std::string stateScope = configuration.functionName ? "script:" + std::string(name) : std::string();
  return std::make_shared<Model>(script->model().description, configuration, std::move(backend), stateScope);
}

// A missing or empty "script" parameter throws invalidModel. The function name comes from the
// request here, whereas makeModel takes it from the configuration.
std::unique_ptr<Backend> ScriptedModels::loadBackend(const BackendLoadRequest& request) {
  auto parameter = request.parameters.find(std::string(scriptParameter));
  if (parameter == request.parameters.end() || parameter->second.empty()) {
    throw MLError(MLError::Code::invalidModel,
                  "the scripted model at " + request.modelFolder.string() + " names no script");
  }
  auto script = loadScript(parameter->second, request.configuration);
  return std::make_unique<ScriptedBackend>(script, request.configuration, request.functionName);
}

}  // namespace platform::ml
