/*
 * Runs predictions for a loaded model. Every prediction first checks the inputs and the
 * output-backing names against the description. It then asks the backend for outputs and, when
 * backings are given, copies the backed outputs into them. Each model gets a state family number,
 * either fresh or shared by its state scope. A State records the number of the model that made it,
 * and only models with that number accept it. Stateful models must be called with a State, while
 * stateless and batch calls are refused for them.
 */
#include "platform/ml/Model.h"

#include "platform/ml/MLError.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace platform::ml {
namespace {

// One counter serves both unscoped models and new scopes, so no two families share a number unless
// they share a scope. Numbering starts at 1.
std::atomic<uint64_t> nextIdentity{1};

// One identity per state scope, for as long as the program runs.
uint64_t scopeIdentity(const std::string& scope) {
  static std::mutex mutex;
  static std::map<std::string, uint64_t> identities;
  std::lock_guard lock(mutex);
  // Inserting 0 and assigning only on insertion advances the counter once per new scope. A scope
  // seen before returns its first number.
  auto [it, inserted] = identities.try_emplace(scope, 0);
  if (inserted) it->second = nextIdentity.fetch_add(1);
  return it->second;
}

[[noreturn]] void featureMismatch(const std::string& message) {
  throw MLError(MLError::Code::featureMismatch, message);
}

void checkInputs(const ModelDescription& description, const FeatureProvider& inputs) {
  for (const auto& input : description.inputs) {
    auto value = inputs.featureValue(input.name);
    if (!value) {
      // A missing optional input is skipped. A missing required input throws, and inputs the
      // description does not declare are not examined.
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
    // An output the backend did not produce is skipped, so its backing stays untouched.
    auto value = outputs.featureValue(name);
    if (!value) continue;
    const MultiArray* array = value->multiArray();
    if (array == nullptr) featureMismatch("output '" + name + "' is no multi-array and cannot fill a backing");
    if (array->shape() != backing.shape()) {
      featureMismatch("output backing '" + name + "' has shape " + backing.shapeDescription() +
                      ", but the output has shape " + array->shapeDescription());
    }
    // The pointers refer to entries of options.outputBackings, which outlives this call, so they
    // remain valid until the function returns.
    pending.push_back({&name, &backing, *array});
  }
  for (auto& item : pending) {
    // An output that already is its own backing needs no copy set aside.
    if (item.value.isSameArray(*item.backing)) continue;
    for (const auto& [name, backing] : options.outputBackings) {
      // An output that overlaps any backing, not just its own, could be overwritten by an earlier
      // backing write. It is therefore moved into fresh storage before any write happens.
      if (item.value.sharesStorageWith(backing)) {
        MultiArray copy(item.value.shape(), item.value.dataType());
        copy.copyFrom(item.value);
        item.value = copy;
        break;
      }
    }
  }
  // Writing starts only after every output has been checked and, where needed, set aside. A shape
  // or type mismatch therefore throws before any backing changes.
  for (const auto& item : pending) {
    item.backing->copyFrom(item.value);
    outputs.set(*item.name, *item.backing);
  }
}

}  // namespace

Model::Model(ModelDescription description, ModelConfiguration configuration, std::unique_ptr<const Backend> backend,
             const std::string& stateScope)
    : description_(std::move(description)),
      configuration_(std::move(configuration)),
      backend_(std::move(backend)),
      stateFamily_(stateScope.empty() ? nextIdentity.fetch_add(1) : scopeIdentity(stateScope)) {
  // The check runs after the member initialisers, so a failed construction has still used up an
  // identity.
  if (!backend_) throw MLError(MLError::Code::invalidArgument, "a model needs a backend");
}

DictionaryFeatureProvider Model::prediction(const FeatureProvider& inputs, const PredictionOptions& options) const {
  requireStateless();
  return predict(inputs, nullptr, options);
}

DictionaryFeatureProvider Model::prediction(const FeatureProvider& inputs, State& state,
                                            const PredictionOptions& options) const {
  // Models of one scope share stateFamily_, which lets them share states. A state from any other
  // model is refused.
  if (state.modelIdentity_ != stateFamily_) featureMismatch("the state was made by another model");
  // Each declared state must be present with the exact shape and element type, while extra buffers
  // in the state are ignored.
  for (const auto& declared : description_.states) {
    auto it = state.buffers_.find(declared.name);
    if (it == state.buffers_.end() || it->second.shape() != declared.arrayConstraint.shape ||
        it->second.dataType() != declared.arrayConstraint.dataType) {
      featureMismatch("the state holds no buffer '" + declared.name + "' of shape " +
                      MultiArray::describeShape(declared.arrayConstraint.shape) + " as the model declares");
    }
  }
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
  // A negative count reserves nothing and the loop below never runs, so the result is empty.
  results.reserve(static_cast<std::size_t>(std::max<int64_t>(inputs.count(), 0)));
  // The first failing prediction throws, and the results already computed are discarded with the
  // vector.
  for (int64_t i = 0; i < inputs.count(); ++i) results.push_back(predict(inputs.features(i), nullptr, options));
  return results;
}

void Model::requireStateless() const {
  if (!description_.states.empty()) featureMismatch("the model keeps state: predict with a state from makeState()");
}

State Model::makeState() const {
  State::Buffers buffers;
  for (const auto& state : description_.states) {
    const auto& shape = state.arrayConstraint.shape;
    // Without strides the buffer is a dense array of the declared shape.
    if (state.strides.empty()) {
      buffers.emplace(state.name, MultiArray(shape, state.arrayConstraint.dataType));
      continue;
    }
    if (state.strides.size() != shape.size()) {
      throw MLError(MLError::Code::invalidArgument,
                    "the state '" + state.name + "' has strides that do not match its shape");
    }
    // Zeroed storage reaching the last element the strides address, viewed
    // through them; padding included.
    int64_t span = 1;
    // The span is 1 plus the sum of (extent-1)*stride, one past the furthest element the view
    // reaches. For shape [2, 3] with strides [4, 1] this gives 1+4+2=7 elements, and element 3 is
    // padding.
    for (std::size_t i = 0; i < shape.size(); ++i) {
      // Any zero extent means the view addresses no element.
      if (shape[i] == 0) {
        span = 0;
        break;
      }
      int64_t reach = 0;
      if (__builtin_mul_overflow(shape[i] - 1, state.strides[i], &reach) || __builtin_add_overflow(span, reach, &span)) {
        throw MLError(MLError::Code::invalidArgument, "the state '" + state.name + "' reaches past any storage");
      }
    }
    // The storage holds at least one element, even when the span is 0.
    const MultiArray storage({std::max<int64_t>(span, 1)}, state.arrayConstraint.dataType);
    buffers.emplace(state.name, MultiArray::view(storage, 0, shape, state.strides));
  }
  return State(stateFamily_, std::move(buffers));
}

}  // namespace platform::ml
