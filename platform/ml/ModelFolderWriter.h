#pragma once
// Writes model folders: compiled models ("<name>.mlmodelc" with
// "coremldata.bin") and packages ("<name>.mlpackage" with "Manifest.json"),
// for tests and for the generators in tools/. Weight sizes and SHA-256
// digests in the manifest are computed from the data written.

#include "platform/ml/ModelDescription.h"
#include "platform/ml/ModelManifest.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

// One weight file to write: its path inside the model folder and either its
// bytes or a file to copy them from.
struct WeightData {
  std::string path;
  std::string bytes;
  std::filesystem::path sourceFile;  // when set, copied instead of `bytes`
};

// Writes the folder next to `destination` under a temporary name and renames
// it into place, replacing whatever was there, so a reader never sees half a
// model. The manifest's weight list is replaced by the files of `weights`.
// Returns `destination`. Throws MLError (io, or invalidModel for an unsafe
// weight path).
std::filesystem::path writeCompiledModel(const std::filesystem::path& destination, ModelManifest manifest,
                                         const std::vector<WeightData>& weights = {});
std::filesystem::path writeModelPackage(const std::filesystem::path& destination, ModelManifest manifest,
                                        const std::vector<WeightData>& weights = {});

// The manifest of a model computed by the registered script `scriptName`.
ModelManifest scriptedManifest(std::string_view scriptName, ModelDescription description);

// writeCompiledModel of scriptedManifest(scriptName, description).
std::filesystem::path writeScriptedModel(const std::filesystem::path& destination, std::string_view scriptName,
                                         const ModelDescription& description,
                                         const std::vector<WeightData>& weights = {});

}  // namespace platform::ml
