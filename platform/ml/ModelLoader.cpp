// Loading compiled model folders and compiling packages into them.

#include "platform/ml/MLError.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ModelManifest.h"
#include "platform/ml/Sha256.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::ml {
namespace {

namespace fs = std::filesystem;

// Manifests are small; anything larger is not one of ours.
constexpr std::uintmax_t kMaximumManifestBytes = 16u << 20;

[[noreturn]] void invalid(const std::string& message) { throw MLError(MLError::Code::invalidModel, message); }

// A path that does not exist, or whose status cannot be read, is reported as modelNotFound, while
// an existing non-folder is invalidModel, so callers can tell the two apart.
void requireFolder(const fs::path& folder, const char* what) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) throw MLError(MLError::Code::modelNotFound, std::string("no ") + what + " at " + folder.string());
  if (!fs::is_directory(status)) invalid(folder.string() + " is not a folder");
}

// Reads the whole manifest into memory only after checking that it is a regular file of at most 16
// << 20 = 16,777,216 bytes; the file's path becomes the origin named in any parse error.
ModelManifest readManifest(const fs::path& folder, std::string_view fileName) {
  const fs::path file = folder / fileName;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) invalid("missing " + std::string(fileName) + " in " + folder.string());
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) invalid("cannot read " + file.string() + ": " + error.message());
  if (size > kMaximumManifestBytes) invalid(file.string() + " is too large to be a model manifest");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) invalid("cannot read " + file.string());
  return ModelManifest::fromJson(text.str(), file.string());
}

bool isInside(const fs::path& root, const fs::path& candidate) {
  // Compares path components, not characters: with root /a/m, /a/m/w/x is inside but /a/mx is not,
  // because "m" and "mx" are different components.
  auto [rootEnd, candidateAt] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  return rootEnd == root.end();
}

// Checks every weight file the manifest lists: inside the folder, present,
// of the listed size and digest. With `digestsOptional`, an entry without a
// digest is only checked for presence.
std::vector<VerifiedWeightFile> verifyWeights(const fs::path& folder, const ModelManifest& manifest,
                                              bool digestsOptional) {
  std::error_code error;
  // The root is made canonical so it can be compared with each weight's canonical path, which
  // resolves symbolic links and ".." on disk.
  const fs::path root = fs::canonical(folder, error);
  if (error) invalid("cannot resolve " + folder.string() + ": " + error.message());
  std::vector<VerifiedWeightFile> verified;
  for (const auto& entry : manifest.weights) {
    const std::string name = "weight file \"" + entry.path + "\" of " + folder.string();
    if (!ModelManifest::isSafeRelativePath(entry.path)) invalid(name + " leaves the model folder");
    const fs::path location = folder / entry.path;
    if (!fs::exists(location, error)) invalid(name + " is missing");
    const fs::path resolved = fs::canonical(location, error);
    // Even a lexically safe path may reach outside the folder through a symbolic link; canonical()
    // follows the link, and the resolved path must still begin with the root's components.
    if (error || !isInside(root, resolved)) invalid(name + " leaves the model folder");
    if (!fs::is_regular_file(resolved, error)) invalid(name + " is not a file");
    const uint64_t size = fs::file_size(resolved, error);
    if (error) invalid("cannot read " + name + ": " + error.message());
    // For a compiled model every entry is checked; for a package, an entry with an empty digest is
    // only checked for being present and a regular file.
    const bool checked = !digestsOptional || !entry.sha256.empty();
    if (checked) {
      // A shorter file gets its own message before the general size mismatch, and the file is
      // hashed only once its size agrees.
      if (size < entry.size) {
        invalid(name + " is truncated: " + std::to_string(size) + " of " + std::to_string(entry.size) + " bytes");
      }
      if (size != entry.size) {
        invalid(name + " holds " + std::to_string(size) + " bytes, not the " + std::to_string(entry.size) + " listed");
      }
      if (fileSha256Hex(resolved) != entry.sha256) invalid(name + " does not match its SHA-256 digest");
    }
    // The resolved location, not the listed path, is handed on, so later readers open the file
    // that was verified.
    verified.push_back({entry.path, resolved, size});
  }
  return verified;
}

const BackendFactory& backendFor(const ModelManifest& manifest, const fs::path& folder) {
  const BackendFactory* factory = builtInBackend(manifest.backend);
  if (factory == nullptr) {
    throw MLError(MLError::Code::unsupportedBackend,
                  "the model at " + folder.string() + " names the backend \"" + manifest.backend +
                      "\", which is not built into this program");
  }
  return *factory;
}

}  // namespace

std::shared_ptr<Model> Model::load(const fs::path& compiledModel, const ModelConfiguration& configuration) {
  requireFolder(compiledModel, "compiled model");
  // The backend is looked up before the weights are verified, so an unknown backend fails without
  // hashing any file.
  const ModelManifest manifest = readManifest(compiledModel, ModelManifest::compiledFileName);
  const BackendFactory& factory = backendFor(manifest, compiledModel);

  BackendLoadRequest request;
  request.modelFolder = compiledModel;
  request.parameters = manifest.parameters;
  request.configuration = configuration;
  request.functionName = manifest.defaultFunction;
  request.description = manifest.description;
  // Asking for the default function by name keeps the default description; any other name must be
  // one of the further functions.
  if (configuration.functionName && *configuration.functionName != manifest.defaultFunction) {
    auto function = manifest.functions.find(*configuration.functionName);
    if (function == manifest.functions.end()) {
      throw MLError(MLError::Code::loadFailed, "the model at " + compiledModel.string() + " has no function named \"" +
                                                   *configuration.functionName + "\"");
    }
    request.functionName = function->first;
    request.description = function->second;
  }
  request.weights = verifyWeights(compiledModel, manifest, false);

  std::unique_ptr<Backend> backend;
  try {
    backend = factory(request);
  } catch (const MLError&) {
    throw;
  } catch (const std::exception& error) {
    throw MLError(MLError::Code::loadFailed, "cannot load " + compiledModel.string() + ": " + error.what());
  }
  // The functions of one multifunction model work on one state.
  std::string stateScope;
  if (!manifest.functions.empty()) {
    std::error_code error;
    // The canonical path makes different spellings of one folder share a scope. If the path cannot
    // be resolved, the path as given is used; a single-function model gets an empty scope.
    const fs::path canonical = fs::canonical(compiledModel, error);
    stateScope = "folder:" + (error ? compiledModel : canonical).string();
  }
  return std::make_shared<Model>(std::move(request.description), configuration, std::move(backend), stateScope);
}

fs::path Model::compileModel(const fs::path& package) {
  requireFolder(package, "model package");
  ModelManifest manifest = readManifest(package, ModelManifest::packageFileName);
  // The factory itself is not used; the lookup only rejects an unknown backend before anything is
  // written.
  backendFor(manifest, package);
  const std::vector<VerifiedWeightFile> verified = verifyWeights(package, manifest, true);

  std::string stem = package.filename().string();
  // The compiled folder is named after the package without its suffix. For "/x/Foo.mlpackage/" the
  // filename is empty, so the parent's "Foo.mlpackage" is used; dot + 10 == size checks that the
  // 10-character ".mlpackage" ends the name, which gives "Foo".
  if (stem.empty()) stem = package.parent_path().filename().string();
  if (auto dot = stem.rfind(".mlpackage"); dot != std::string::npos && dot + 10 == stem.size()) stem.resize(dot);

  std::error_code error;
  // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
  // each compile gets its own work folder under the system temporary directory.
  std::string pattern = (fs::temp_directory_path(error) / "tolvane-ml-XXXXXX").string();
  if (error || mkdtemp(pattern.data()) == nullptr) {
    throw MLError(MLError::Code::io, "cannot create a temporary folder to compile " + package.string());
  }
  const fs::path workFolder = pattern;
  try {
    std::vector<WeightData> weights;
    // Weights are copied from their verified locations. The writer recomputes every size and
    // digest, so entries that had no digest in the package gain one in the compiled model.
    for (const auto& file : verified) weights.push_back({file.relativePath, {}, file.location});
    return writeCompiledModel(workFolder / (stem + ".mlmodelc"), std::move(manifest), weights);
  } catch (...) {
    // The whole work folder is removed on failure, not just the partial model inside it.
    fs::remove_all(workFolder, error);
    throw;
  }
}

}  // namespace platform::ml
