#pragma once
// A loaded model: its description, the configuration it was loaded with, and
// stateless, stateful and batch prediction.
//
// A Model is immutable once loaded and may serve predictions from any number
// of threads at once; everything a prediction writes (output backings, a
// state, the input arrays) belongs to its caller. Predictions hold no lock of
// the model, so a slow prediction never blocks another.

#include "platform/ml/Backend.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/ModelDescription.h"
#include "platform/ml/State.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::ml {

class Model {
public:
  // A model computed by `backend`, described by `description`. Models given
  // the same non-empty `stateScope` (the functions of one multifunction model)
  // share their states: a state made by one serves every other's predictions.
  // Without a scope a state serves only the model that made it.
  Model(ModelDescription description, ModelConfiguration configuration, std::unique_ptr<const Backend> backend,
        const std::string& stateScope = {});

  // Loads the compiled model folder `<name>.mlmodelc`: reads its manifest
  // ("coremldata.bin"), verifies every weight file it lists (presence, size,
  // SHA-256) and hands it to the built-in backend the manifest names. Throws
  // MLError: modelNotFound, invalidModel (missing, truncated or mismatching
  // files, a damaged manifest), unsupportedBackend, loadFailed.
  static std::shared_ptr<Model> load(const std::filesystem::path& compiledModel,
                                     const ModelConfiguration& configuration = {});

  // Compiles the package folder `<name>.mlpackage` into a new
  // `<name>.mlmodelc` inside a fresh folder below the temporary folder and
  // returns its location; the caller may move or delete it. Throws MLError
  // like load() for a missing or damaged package.
  static std::filesystem::path compileModel(const std::filesystem::path& package);

  const ModelDescription& modelDescription() const { return description_; }
  const ModelConfiguration& configuration() const { return configuration_; }

  // Checks the inputs against the description (every required input present,
  // of its declared type, element type and an allowed shape), computes the
  // outputs and writes the backed ones into `options.outputBackings`. An output
  // the backend does not produce is absent from the result, and its backing is
  // left untouched. Throws MLError (featureMismatch for inputs and backings,
  // predictionFailed for the computation).
  DictionaryFeatureProvider prediction(const FeatureProvider& inputs, const PredictionOptions& options = {}) const;

  // The same, reading and updating `state`, which must come from this model's
  // makeState() or a model of the same state scope, and hold every state this
  // model declares with its shape and element type.
  DictionaryFeatureProvider prediction(const FeatureProvider& inputs, State& state,
                                       const PredictionOptions& options = {}) const;

  // One prediction per provider, in order; the first failure is thrown.
  // Output backings cannot serve a batch and are refused. A model that
  // declares states refuses stateless and batch predictions.
  std::vector<DictionaryFeatureProvider> predictions(const BatchProvider& inputs,
                                                     const PredictionOptions& options = {}) const;

  // A new state with one zeroed buffer per declared state (none when the
  // model declares none), laid out with the state's declared strides.
  State makeState() const;

private:
  void requireStateless() const;
  DictionaryFeatureProvider predict(const FeatureProvider& inputs, State* state,
                                    const PredictionOptions& options) const;

  ModelDescription description_;
  ModelConfiguration configuration_;
  std::unique_ptr<const Backend> backend_;
  uint64_t stateFamily_;
};

}  // namespace platform::ml
