/*
 * Helpers shared by the PocketTTS download code. It provides a named logger and a one-request
 * fetch that resolves a repository path to a URL through ModelRegistry, downloads it over the HF
 * session and writes it atomically. It also removes cache entries by walking the relative path one
 * component at a time, so it refuses to descend through a symbolic link.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsDownloadSupport.h"

#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"
#include "platform/files/AtomicWrite.h"

#include <stdexcept>

namespace tessaro::PocketTtsDownloadSupport {

namespace fs = std::filesystem;

const AppLogger& logger() {
  static const AppLogger instance("PocketTtsResourceDownloader");
  return instance;
}

std::size_t fetchSingleFile(const std::string& repositoryPath, const std::string& description,
                            const fs::path& destination, const platform::CancellationToken& cancellation) {
  const std::string url =
      ModelRegistry::resolveModel(PocketTtsResourceDownloader::repositoryId, repositoryPath);
  const std::string bytes = AssetDownloader::fetchData(url, description, HFClient::session(), logger(), cancellation);
  platform::writeFileAtomically(destination, std::string_view(bytes));
  return bytes.size();
}

bool removeCacheEntry(const fs::path& root, const fs::path& relative) {
  fs::path current = root;
  const fs::path entry = root / relative;
  // Each prefix of root/relative is inspected with symlink_status, which does not follow links;
  // for root/a/b/c, root/a and root/a/b must not be links, while c itself may be one.
  for (auto component = relative.begin(); component != relative.end(); ++component) {
    current /= *component;
    const fs::file_status status = fs::symlink_status(current);
    if (!fs::exists(status)) return false;
    if (current == entry) break;
    if (fs::is_symlink(status)) {
      throw std::runtime_error(current.string() + " is a symbolic link; nothing below it is removed");
    }
  }
  // A final link is unlinked instead of being given to remove_all, so its target is left
  // untouched.
  if (fs::is_symlink(fs::symlink_status(entry))) return fs::remove(entry);
  fs::remove_all(entry);
  return true;
}

}  // namespace tessaro::PocketTtsDownloadSupport
