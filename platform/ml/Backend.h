#pragma once
// What computes a loaded model. Backends are built into the program and named
// by a model folder's manifest; a model folder never supplies code.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/ModelDescription.h"
#include "platform/ml/State.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

class Backend {
public:
  virtual ~Backend() = default;

  // The outputs of one prediction, computed from `inputs` (already checked
  // against the model's description) and, for a stateful prediction, from
  // `state`, whose buffers it may read and update in place (null when
  // stateless). Returned arrays must be new ones or the inputs themselves;
  // the model writes them into the caller's output backings afterwards.
  // Called from any number of threads at once. Throws MLError; the model
  // reports any other exception as MLError(predictionFailed).
  virtual DictionaryFeatureProvider predict(const FeatureProvider& inputs, State* state) const = 0;
};

// A weight file of a compiled model, verified before any backend sees it.
struct VerifiedWeightFile {
  std::string relativePath;          // as the manifest names it
  std::filesystem::path location;    // inside the model folder
  uint64_t size = 0;
};

struct BackendLoadRequest {
  std::filesystem::path modelFolder;
  std::map<std::string, std::string> parameters;  // the manifest's backend parameters
  std::vector<VerifiedWeightFile> weights;
  ModelDescription description;                   // of the function being loaded
  std::string functionName;                       // empty for a single-function model
  ModelConfiguration configuration;
};

// Takes everything the backend needs from the model folder before it
// returns: the folder may be removed once the load has ended (a package
// compiled for one load is).
using BackendFactory = std::function<std::unique_ptr<Backend>(const BackendLoadRequest&)>;

// The backends built into the program, by the name a manifest uses
// ("scripted"); nullptr for any other name.
const BackendFactory* builtInBackend(std::string_view name);
std::vector<std::string> builtInBackendNames();

}  // namespace platform::ml
