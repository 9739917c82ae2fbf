#pragma once
// The error of the package's Parakeet model loaders. what() is the exact
// user-facing message.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaro {

class AsrModelsError : public std::runtime_error {
public:
  enum class Kind { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

  // "ASR model '<name>' not found at: <path>".
  static AsrModelsError modelNotFound(const std::string& name, const std::filesystem::path& location);
  // "Failed to download ASR models: " + message.
  static AsrModelsError downloadFailed(const std::string& message);
  // "Failed to load ASR models: " + message.
  static AsrModelsError loadingFailed(const std::string& message);
  // "Failed to compile ASR models: " + message + ". Try deleting the models and re-downloading."
  static AsrModelsError modelCompilationFailed(const std::string& message);

  Kind kind() const { return kind_; }
  // The message of downloadFailed, loadingFailed and modelCompilationFailed;
  // the file name of modelNotFound.
  const std::string& detail() const { return detail_; }

private:
  AsrModelsError(Kind kind, const std::string& description, std::string detail)
      : std::runtime_error(description), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace tessaro
