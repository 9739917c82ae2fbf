#pragma once
// Compiled model folders of scripted models that answer nothing, one script
// per file so that every folder's loads are recorded on their own: for the
// model stores' tests, which care about which models load and how.

#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaro::test {

class ScriptedModelFolders {
public:
  explicit ScriptedModelFolders(std::string prefix) : prefix_(std::move(prefix)) {}
  ~ScriptedModelFolders() {
    for (const auto& [file, handle] : scripts_) platform::ml::ScriptedModels::unregisterScript(handle->name());
  }
  ScriptedModelFolders(const ScriptedModelFolders&) = delete;
  ScriptedModelFolders& operator=(const ScriptedModelFolders&) = delete;

  // Writes folder/file (a "<name>.mlmodelc" path relative to `folder`).
  void write(const std::filesystem::path& folder, const std::string& file) {
    auto& handle = scripts_[file];
    if (!handle) handle = platform::ml::ScriptedModels::registerScript(prefix_ + "/" + file, {});
    std::filesystem::create_directories((folder / file).parent_path());
    platform::ml::writeScriptedModel(folder / file, handle->name(), handle->model().description);
  }

  // The configurations `file` was loaded with, in order (none when never written).
  std::vector<platform::ml::ModelConfiguration> loads(const std::string& file) const {
    const auto found = scripts_.find(file);
    return found == scripts_.end() ? std::vector<platform::ml::ModelConfiguration>{} : found->second->loads();
  }

  // Replaces a written file's script (models already loaded keep the old one).
  void rescript(const std::string& file, const std::function<void(platform::ml::ScriptedModel&)>& change) {
    auto model = scripts_.at(file)->model();
    change(model);
    scripts_[file] = platform::ml::ScriptedModels::registerScript(scripts_.at(file)->name(), model);
  }

private:
  std::string prefix_;
  std::map<std::string, std::shared_ptr<platform::ml::ScriptHandle>> scripts_;
};

}  // namespace tessaro::test
