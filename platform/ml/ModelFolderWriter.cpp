/*
 * Builds a model folder beside its destination and then moves it into place. writeFolder creates a
 * uniquely named staging folder next to the destination. It checks each weight's path, then writes
 * or copies the weight into that folder, and measures and hashes each file on disk to rebuild the
 * manifest's weight list. The manifest is written last; then the old destination is deleted and
 * the staging folder is renamed over it. Any failure removes the staging folder and rethrows. The
 * compiled and package writers differ only in the manifest file name, and writeScriptedModel first
 * builds a manifest that names the scripted backend and its script.
 */
#include "platform/ml/ModelFolderWriter.h"

#include "platform/ml/MLError.h"
#include "platform/ml/ScriptedModels.h"
#include "platform/ml/Sha256.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace platform::ml {
namespace {

namespace fs = std::filesystem;

// Turns a filesystem error code into an io MLError, keeping the system's message after the context
// text.
[[noreturn]] void ioFailure(const std::string& what, const std::error_code& error) {
  throw MLError(MLError::Code::io, what + ": " + error.message());
}

void writeFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the check makes a failed write show in the stream state, so a short file is
  // reported instead of being left behind silently.
  out.flush();
  if (!out) throw MLError(MLError::Code::io, "cannot write " + file.string());
}

fs::path temporarySibling(const fs::path& destination) {
  std::random_device seed;
  std::mt19937_64 generator(seed());
  // Up to 16 random suffixes are tried, giving names such as "m.mlmodelc.partial-123456789". A
  // name that is already taken (create_directory returns false, or reports file_exists) just moves
  // on to the next attempt, while any other error stops at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path candidate = destination;
    candidate += ".partial-" + std::to_string(generator() % 1000000000ULL);
    std::error_code error;
    if (fs::create_directory(candidate, error)) return candidate;
    if (error && error != std::errc::file_exists) ioFailure("cannot create a folder beside " + destination.string(), error);
  }
  throw MLError(MLError::Code::io, "cannot create a temporary folder beside " + destination.string());
}

fs::path writeFolder(const fs::path& destination, ModelManifest manifest, const std::vector<WeightData>& weights,
                     std::string_view manifestName) {
  std::error_code error;
  if (destination.has_parent_path()) {
    fs::create_directories(destination.parent_path(), error);
    if (error) ioFailure("cannot create " + destination.parent_path().string(), error);
  }
  const fs::path staging = temporarySibling(destination);
  try {
    // The caller's weight list is discarded: the entries are rebuilt from the files actually
    // written, so the listed sizes and digests are measured from the folder's contents.
    manifest.weights.clear();
    for (const auto& weight : weights) {
      // A weight named like the manifest would be overwritten by it at the end, so it is refused
      // along with paths that could leave the folder.
      if (!ModelManifest::isSafeRelativePath(weight.path) || weight.path == manifestName) {
        throw MLError(MLError::Code::invalidModel, "weight path \"" + weight.path + "\" leaves the model folder");
      }
      const fs::path file = staging / weight.path;
      fs::create_directories(file.parent_path(), error);
      if (error) ioFailure("cannot create " + file.parent_path().string(), error);
      // A set sourceFile is copied file to file, and bytes is then ignored.
      if (!weight.sourceFile.empty()) {
        fs::copy_file(weight.sourceFile, file, fs::copy_options::overwrite_existing, error);
        if (error) ioFailure("cannot copy " + weight.sourceFile.string(), error);
      } else {
        writeFile(file, weight.bytes);
      }
      const uint64_t size = fs::file_size(file, error);
      if (error) ioFailure("cannot measure " + file.string(), error);
      manifest.weights.push_back({weight.path, size, fileSha256Hex(file)});
    }
    // The manifest is written only after every weight, so its listed sizes and digests describe
    // finished files.
    writeFile(staging / manifestName, manifest.toJson());
    // The old folder is removed before the rename, since renaming onto a non-empty directory
    // fails; a destination that does not exist is not an error here.
    fs::remove_all(destination, error);
    if (error) ioFailure("cannot replace " + destination.string(), error);
    fs::rename(staging, destination, error);
    if (error) ioFailure("cannot move the model into " + destination.string(), error);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }
  return destination;
}

}  // namespace

fs::path writeCompiledModel(const fs::path& destination, ModelManifest manifest, const std::vector<WeightData>& weights) {
  return writeFolder(destination, std::move(manifest), weights, ModelManifest::compiledFileName);
}

fs::path writeModelPackage(const fs::path& destination, ModelManifest manifest, const std::vector<WeightData>& weights) {
  return writeFolder(destination, std::move(manifest), weights, ModelManifest::packageFileName);
}

ModelManifest scriptedManifest(std::string_view scriptName, ModelDescription description) {
  ModelManifest manifest;
  manifest.backend = std::string(ScriptedModels::backendName);
  manifest.parameters[std::string(ScriptedModels::scriptParameter)] = std::string(scriptName);
  manifest.description = std::move(description);
  return manifest;
}

fs::path writeScriptedModel(const fs::path& destination, std::string_view scriptName,
                            const ModelDescription& description, const std::vector<WeightData>& weights) {
  return writeCompiledModel(destination, scriptedManifest(scriptName, description), weights);
}

}  // namespace platform::ml
