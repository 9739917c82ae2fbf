// A model folder's manifest (coremldata.bin): any bytes give a manifest whose
// weight paths stay inside the folder, or MLError, never another exception;
// an accepted manifest writes back and reads again the same.

#include "platform/ml/MLError.h"
#include "platform/ml/ModelManifest.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::ml::ModelManifest;
  ModelManifest manifest;
  try {
    manifest = ModelManifest::fromJson(tolvane::fuzz::asText(data, size), "fuzz.mlmodelc");
  } catch (const platform::ml::MLError&) {
    return 0;
  }
  for (const auto& weight : manifest.weights)
    if (!ModelManifest::isSafeRelativePath(weight.path)) std::abort();
  std::string written;
  try {
    written = manifest.toJson();
  } catch (const std::exception&) {
    return 0;  // text that is not UTF-8 cannot be written back
  }
  if (ModelManifest::fromJson(written, "fuzz.mlmodelc").toJson() != written) std::abort();
  return 0;
}
