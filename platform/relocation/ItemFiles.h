#pragma once
// File placement on a local file system, shared by the relocation backends.
// Each throws std::filesystem::filesystem_error on failure.

#include <filesystem>

namespace platform::itemfiles {

// A file or folder tree, symbolic links copied as links; `to` must not exist.
void copyItem(const std::filesystem::path& from, const std::filesystem::path& to);
// A rename that refuses to replace an existing `to`.
void moveItem(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps two existing items atomically (renameat2 with RENAME_EXCHANGE).
void exchangeItems(const std::filesystem::path& first, const std::filesystem::path& second);
void removeItem(const std::filesystem::path& item);

}  // namespace platform::itemfiles
