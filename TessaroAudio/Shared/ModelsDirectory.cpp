/*
 * Builds the models directory path from the application-support folder, appending the repository's
 * folder name when one is given; nothing on disk is created or checked.
 */
#include "TessaroAudio/Shared/ModelsDirectory.h"

namespace tessaro::MLModelConfigurationUtils {

std::filesystem::path defaultModelsDirectory(std::optional<Repo> repo, const platform::Folders& folders) {
  std::filesystem::path directory = folders.applicationSupport() / "TessaroAudio" / "Models";
  if (repo) directory /= std::filesystem::path(folderName(*repo));
  return directory;
}

}  // namespace tessaro::MLModelConfigurationUtils
