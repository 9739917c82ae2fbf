#pragma once
// Reads a voice's small companion files (configuration, tables, styles)
// whole into memory.

#include <filesystem>
#include <string>

namespace tessaro {

// The file's bytes. Throws std::system_error whose what() is the system's
// description ("No such file or directory", "Is a directory", …).
std::string readFileContents(const std::filesystem::path& file);

}  // namespace tessaro
