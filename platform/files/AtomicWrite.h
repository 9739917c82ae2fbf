#pragma once
// Replacing a file so that a reader, or the file after a crash, sees either the
// old contents or the new, never a torn mix.

#include <filesystem>
#include <span>
#include <string_view>

namespace platform {

// Writes `bytes` to a private temporary file beside `destination`, flushes it
// to disk, gives it `mode`, renames it over `destination` and flushes the
// folder. On failure the temporary file is removed, `destination` is left as
// it was, and std::system_error (or filesystem_error) is thrown.
void writeFileAtomically(const std::filesystem::path& destination, std::span<const std::byte> bytes,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);

void writeFileAtomically(const std::filesystem::path& destination, std::string_view text,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);

}  // namespace platform
