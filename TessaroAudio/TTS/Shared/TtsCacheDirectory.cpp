/*
 * Finds the home folder, appends ".cache/tessaroaudio" and then "Models", and creates each level
 * only when nothing is at its path.
 */
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace tessaro {
namespace {

std::filesystem::path homeFolder(const platform::Environment& environment) {
  if (auto home = environment.get("HOME"); home && !home->empty()) return *home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no bound, so the buffer then falls back to 16384
  // bytes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A zero return with found null means the account has no entry; that case and any error end in
  // the throw below.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  throw std::filesystem::filesystem_error("no home folder for the synthesis cache",
                                          std::make_error_code(std::errc::no_such_file_or_directory));
}

// Anything at the path counts as present; creation tolerates a folder that a
// concurrent caller made in the meantime.
std::filesystem::path ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present; a failed status
  // check goes on to creation.
  if (std::filesystem::symlink_status(folder, error).type() != std::filesystem::file_type::not_found && !error) {
    return folder;
  }
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

std::filesystem::path TtsCacheDirectory::ensure(const platform::Environment& environment) {
  return ensureFolder(homeFolder(environment) / ".cache" / "tessaroaudio");
}

std::filesystem::path defaultCacheRoot(const platform::Environment& environment) {
  return ensureFolder(TtsCacheDirectory::ensure(environment) / "Models");
}

}  // namespace tessaro
