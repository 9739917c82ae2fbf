#pragma once
// The synthesis cache folder "$HOME/.cache/tessaroaudio" and the models root
// "Models" below it, where every voice keeps its repository folders.

#include "platform/core/Environment.h"

#include <filesystem>

namespace tessaro {

namespace TtsCacheDirectory {

// The cache folder, created with its parents when nothing exists at its path
// (an existing folder, or even a plain file, is returned untouched). The home
// folder is $HOME, or the account's home folder when HOME is unset or empty.
// Throws std::filesystem::filesystem_error when creation fails.
std::filesystem::path ensure(const platform::Environment& environment = platform::ProcessEnvironment::shared());

}  // namespace TtsCacheDirectory

// ensure() + "Models", created the same way; throws what ensure() throws.
std::filesystem::path defaultCacheRoot(const platform::Environment& environment =
                                           platform::ProcessEnvironment::shared());

}  // namespace tessaro
