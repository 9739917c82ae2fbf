#pragma once
// Where the speech package keeps downloaded models: the models directory
// "<application support>/TessaroAudio/Models" and one folder per repository
// below it (nested when the repository's folder name holds "/").

#include "TessaroAudio/ModelNames/Repo.h"
#include "platform/folders/Folders.h"

#include <filesystem>
#include <optional>

namespace tessaro::MLModelConfigurationUtils {

// The models directory, or `repo`'s folder in it. Creates nothing on disk.
std::filesystem::path defaultModelsDirectory(std::optional<Repo> repo = std::nullopt,
                                             const platform::Folders& folders = platform::XdgFolders::shared());

}  // namespace tessaro::MLModelConfigurationUtils
