#pragma once
// How every voice's model store loads one compiled model: from the folder
// "<name>.mlmodelc" below its repository folder, without a compilation step,
// with the compute units the voice assigns to that model. A missing folder is
// the voice's "not found" case, a folder the runtime refuses its "corrupted"
// case carrying the runtime's text.

#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace tessaro {

// `Error` offers modelFileNotFound(fileName) and corruptedModel(fileName, underlying).
// `fileName` is relative to `repository` and is what the errors name.
template <typename Error>
std::shared_ptr<platform::ml::Model> loadCompiledModel(const std::filesystem::path& repository,
                                                       const std::string& fileName,
                                                       platform::ml::ComputeUnits computeUnits) {
  const std::filesystem::path location = repository / fileName;
  std::error_code error;
  if (!std::filesystem::exists(location, error)) throw Error::modelFileNotFound(fileName);
  platform::ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  try {
    return platform::ml::Model::load(location, configuration);
  } catch (const std::exception& failure) {
    throw Error::corruptedModel(fileName, failure.what());
  }
}

}  // namespace tessaro
