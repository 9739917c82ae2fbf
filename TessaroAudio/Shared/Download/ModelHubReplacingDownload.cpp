// A forced download: the hub keeps files that are already there, so the set
// is fetched into an empty folder and swapped in once every file has arrived.

#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace tessaro::ModelHub {

namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// A fresh, private folder beside `directory`: on the same file system, so the
// fetched entries can be renamed into place, and outside the repository
// folder, so nothing half-fetched is ever seen there.
fs::path makeStagingFolder(const fs::path& directory) {
  const fs::path parent = directory.parent_path();
  fs::create_directories(parent);
  std::string pattern = (parent / ("." + directory.filename().string() + "-staging-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw fs::filesystem_error("cannot create a staging folder", parent, std::error_code(errno, std::generic_category()));
  return pattern;
}

struct StagingFolder {
  fs::path path;
  ~StagingFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Moves every entry of `fetched` over the entry of the same name in
// `target`. An old entry is first moved aside into `retired`, and moved back
// when the new one cannot take its place.
void replaceEntries(const fs::path& fetched, const fs::path& target, const fs::path& retired) {
  fs::create_directories(target);
  fs::create_directories(retired);
  for (const auto& entry : fs::directory_iterator(fetched)) {
    const fs::path destination = target / entry.path().filename();
    const fs::path aside = retired / entry.path().filename();
    const bool hadOld = entryExists(destination);
    if (hadOld) fs::rename(destination, aside);
    try {
      fs::rename(entry.path(), destination);
    } catch (...) {
      std::error_code ignored;
      if (hadOld) fs::rename(aside, destination, ignored);
      throw;
    }
  }
}

}  // namespace

void downloadReplacing(Repo repo, const fs::path& directory, const std::optional<std::string>& variant,
                       const DownloadProgressHandler& progressHandler,
                       const platform::CancellationToken& cancellation) {
  const StagingFolder staging{makeStagingFolder(directory)};
  download(repo, staging.path, variant, {}, DownloadConfig::defaultConfig(), progressHandler, std::nullopt,
           cancellation);
  const std::string folder(folderName(repo));
  replaceEntries(staging.path / folder, directory / folder, staging.path / "replaced");
}

}  // namespace tessaro::ModelHub
