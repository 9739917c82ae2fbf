/*
 * Resolves the per-user folders from an Environment on each call: an XDG variable wins only when
 * it is absolute, otherwise a fallback below home is used. Home comes from HOME, then the password
 * database, then /tmp. Resources are found relative to the running executable.
 */
#include "platform/folders/Folders.h"

#include "platform/core/Environment.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

XdgFolders::XdgFolders(const Environment& environment) : environment_(environment) {}

const XdgFolders& XdgFolders::shared() {
  // A function-local static is built once, and the language makes its first use thread-safe.
  static const XdgFolders folders(ProcessEnvironment::shared());
  return folders;
}

fs::path XdgFolders::xdg(const char* variable, const char* fallbackBelowHome) const {
  // The XDG rules: only an absolute value counts.
  if (auto value = environment_.get(variable); value && !value->empty() && value->front() == '/') return *value;
  fs::path home;
  if (auto value = environment_.get("HOME"); value && !value->empty()) {
    home = *value;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  } else {
    home = "/tmp";
  }
  return home / fallbackBelowHome;
}

fs::path XdgFolders::applicationSupport() const { return xdg("XDG_DATA_HOME", ".local/share"); }
fs::path XdgFolders::caches() const { return xdg("XDG_CACHE_HOME", ".cache"); }
fs::path XdgFolders::configuration() const { return xdg("XDG_CONFIG_HOME", ".config"); }

fs::path XdgFolders::temporary() const {
  if (auto value = environment_.get("TMPDIR"); value && !value->empty() && value->front() == '/') return *value;
  return "/tmp";
}

fs::path XdgFolders::resources() const {
  std::error_code error;
  // Example: a binary at /opt/x/bin/app gives /opt/x/share/tolvane-voice after normalising the
  // "..".
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::path("/usr/share/tolvane-voice");
  return (executable.parent_path() / ".." / "share" / "tolvane-voice").lexically_normal();
}

void createPrivateDirectory(const fs::path& folder) {
  fs::create_directories(folder);
  // replace sets exactly 0700 even on a folder that already existed; the parents keep whatever
  // modes create_directories gave them.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace platform
