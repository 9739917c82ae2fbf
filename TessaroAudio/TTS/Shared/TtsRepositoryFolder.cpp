/*
 * Picks the models root and checks a repository folder for its files; only defaultCacheRoot may
 * create folders here.
 */
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"

#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"

#include <algorithm>
#include <system_error>

namespace tessaro::TtsRepositoryFolder {

namespace fs = std::filesystem;

fs::path modelsRoot(const std::optional<fs::path>& directory) { return directory ? *directory : defaultCacheRoot(); }

bool holdsAll(const fs::path& folder, const ModelFileSet& names) {
  return std::all_of(names.begin(), names.end(), [&folder](const std::string& name) {
    std::error_code error;
    // The error_code form turns a failed check into false instead of an exception.
    return fs::exists(folder / name, error);
  });
}

}  // namespace tessaro::TtsRepositoryFolder
