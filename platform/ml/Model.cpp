#include "platform/ml/Model.h"

#include "platform/ml/MLError.h"

#include <atomic>

namespace platform::ml {
namespace {

std::atomic<uint64_t> nextIdentity{1};

[[noreturn]] void featureMismatch(const std::string& message) {
  throw MLError(MLError::Code::featureMismatch, message);
}

void checkInputs(const ModelDescription& description, const FeatureProvider& inputs) {
  for (const auto& input : description.inputs) {
    auto value = inputs.featureValue(input.name);
    if (!value) {
      if (input.isOptional) continue;
      featureMismatch("input '" + input.name + "' is missing");
    }
    if (auto problem = input.problemWith(*value)) featureMismatch("input '" + input.name + "' " + *problem);
  }
}

void checkBackingNames(const ModelDescription& description, const PredictionOptions& options) {
  if (description.outputs.empty()) return;  // a model that declares no outputs names none
  for (const auto& [name, backing] : options.outputBackings) {
    if (description.output(name) == nullptr) {
      featureMismatch("output backing '" + name + "' names no output of the model");
    }
  }
}

// Writes the backed outputs into their backings and makes the backings the
// outputs' values. An output array that shares storage with any backing (the
// backend returned an input that is also a backing) is copied aside first, so
// no backing is written before every output has been read.
void writeBackings(DictionaryFeatureProvider& outputs, const PredictionOptions& options) {
  struct Pending {
    const std::string* name;
    const MultiArray* backing;
    MultiArray value;
  };
  std::vector<Pending> pending;
  pending.reserve(options.outputBackings.size());
  for (const auto& [name, backing] : options.outputBackings) {
    auto value = outputs.featureValue(name);
    if (!value) continue;
    const MultiArray* array = value->multiArray();
    if (array == nullptr) featureMismatch("output '" + name + "' is no multi-array and cannot fill a backing");
    if (array->shape() != backing.shape()) {
      featureMismatch("output backing '" + name + "' has shape " + backing.shapeDescription() +
                      ", but the output has shape " + array->shapeDescription());
    }
    pending.push_back({&name, &backing, *array});
  }
  for (auto& item : pending) {
    if (item.value.isSameArray(*item.backing)) continue;
    for (const auto& [name, backing] : options.outputBackings) {
      if (item.value.sharesStorageWith(backing)) {
        MultiArray copy(item.value.shape(), item.value.dataType());
        copy.copyFrom(item.value);
        item.value = copy;
        break;
      }
    }
  }
  for (const auto& item : pending) {
    item.backing->copyFrom(item.value);
    outputs.set(*item.name, *item.backing);
  }
}

}  // namespace

Model::Model(ModelDescription description, ModelConfiguration configuration, std::unique_ptr<const Backend> backend)
    : description_(std::move(description)),
      configuration_(std::move(configuration)),
      backend_(std::move(backend)),
      identity_(nextIdentity.fetch_add(1)) {
  if (!backend_) throw MLError(MLError::Code::invalidArgument, "a model needs a backend");
}

DictionaryFeatureProvider Model::prediction(const FeatureProvider& inputs, const PredictionOptions& options) const {
  requireStateless();
  return predict(inputs, nullptr, options);
}

DictionaryFeatureProvider Model::prediction(const FeatureProvider& inputs, State& state,
                                            const PredictionOptions& options) const {
  if (state.modelIdentity_ != identity_) featureMismatch("the state was made by another model");
  return predict(inputs, &state, options);
}

DictionaryFeatureProvider Model::predict(const FeatureProvider& inputs, State* state,
                                         const PredictionOptions& options) const {
  checkInputs(description_, inputs);
  checkBackingNames(description_, options);
  DictionaryFeatureProvider outputs;
  try {
    outputs = backend_->predict(inputs, state);
  } catch (const MLError&) {
    throw;
  } catch (const std::exception& error) {
    throw MLError(MLError::Code::predictionFailed, std::string("prediction failed: ") + error.what());
  }
  if (!options.outputBackings.empty()) writeBackings(outputs, options);
  return outputs;
}

std::vector<DictionaryFeatureProvider> Model::predictions(const BatchProvider& inputs,
                                                          const PredictionOptions& options) const {
  if (!options.outputBackings.empty()) {
    featureMismatch("output backings cannot serve a batch prediction");
  }
  requireStateless();
  std::vector<DictionaryFeatureProvider> results;
  results.reserve(static_cast<std::size_t>(std::max<int64_t>(inputs.count(), 0)));
  for (int64_t i = 0; i < inputs.count(); ++i) results.push_back(predict(inputs.features(i), nullptr, options));
  return results;
}

void Model::requireStateless() const {
  if (!description_.states.empty()) featureMismatch("the model keeps state: predict with a state from makeState()");
}

State Model::makeState() const {
  State::Buffers buffers;
  for (const auto& state : description_.states) {
    buffers.emplace(state.name, MultiArray(state.arrayConstraint.shape, state.arrayConstraint.dataType));
  }
  return State(identity_, std::move(buffers));
}

}  // namespace platform::ml
