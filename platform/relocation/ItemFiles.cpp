/*
 * Thin wrappers over std::filesystem and Linux renameat2 that report each failure as a
 * filesystem_error carrying both paths and the error code.
 */
#include "platform/relocation/ItemFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

namespace platform::itemfiles {

namespace fs = std::filesystem;

void copyItem(const fs::path& from, const fs::path& to) {
  // symlink_status makes a dangling link at `to` count as existing, so the copy refuses it instead
  // of following it.
  if (fs::exists(fs::symlink_status(to)))
    throw fs::filesystem_error("cannot copy", from, to, std::make_error_code(std::errc::file_exists));
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void moveItem(const fs::path& from, const fs::path& to) {
  // RENAME_NOREPLACE fails with EEXIST when `to` exists; both paths must be on the same file
  // system.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    throw fs::filesystem_error("cannot move", from, to, std::error_code(errno, std::generic_category()));
}

void exchangeItems(const fs::path& first, const fs::path& second) {
  if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0)
    throw fs::filesystem_error("cannot exchange", first, second, std::error_code(errno, std::generic_category()));
}

// A missing item is no error, since remove_all then removes nothing.
void removeItem(const fs::path& item) { fs::remove_all(item); }

}  // namespace platform::itemfiles
