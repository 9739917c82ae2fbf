#pragma once
// The manifest of a model folder: which built-in backend computes the model
// (with its text parameters), the model's description (and those of further
// named functions), and the weight files with their sizes and SHA-256 digests.
// A compiled model "<name>.mlmodelc" holds it as "coremldata.bin"; a package
// "<name>.mlpackage" as "Manifest.json". Both are the same JSON document:
//
//   {"format": "tolvane-model", "version": 1, "backend": "scripted",
//    "parameters": {"script": "joint"},
//    "description": {"inputs": [FEATURE...], "outputs": [FEATURE...],
//                    "states": [{"name", "dataType", "shape", "strides"?}...],
//                    "creatorDefinedMetadata": {"key": "text"...}},
//    "defaultFunction": "main", "functions": {"name": DESCRIPTION...},
//    "weights": [{"path": "weights/w.bin", "size": 12, "sha256": "hex"}...]}
//
//   FEATURE: {"name", "type": "multiArray"|"int64"|"float64"|"string",
//             "optional": false, "dataType": "float32", "shape": [1, 640, 1],
//             "enumeratedShapes": [[...]...] | "sizeRanges": [[1, -1]...]}

#include "platform/ml/ModelDescription.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ml {

struct WeightFileEntry {
  std::string path;    // relative to the model folder, "/"-separated, never leaving it
  uint64_t size = 0;
  std::string sha256;  // lower-case hex; in a package, empty means "not checked"
};

struct ModelManifest {
  static constexpr std::string_view compiledFileName = "coremldata.bin";
  static constexpr std::string_view packageFileName = "Manifest.json";
  static constexpr std::string_view format = "tolvane-model";
  static constexpr int version = 1;

  std::string backend;
  std::map<std::string, std::string> parameters;
  ModelDescription description;                       // of the default function
  std::string defaultFunction;                        // its name in a multifunction model
  std::map<std::string, ModelDescription> functions;  // further functions, by name
  std::vector<WeightFileEntry> weights;

  std::string toJson() const;
  // Throws MLError(invalidModel) naming `origin` for a document that is not
  // a manifest of this format and version, or holds an unsafe weight path.
  static ModelManifest fromJson(std::string_view text, const std::string& origin);

  // Whether `path` is a relative "/"-separated path that stays inside its
  // folder (no empty, "." or ".." component, no leading "/", no NUL).
  static bool isSafeRelativePath(std::string_view path);
};

}  // namespace platform::ml
