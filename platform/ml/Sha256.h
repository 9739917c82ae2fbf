#pragma once
// SHA-256 digests as lower-case hexadecimal text (64 characters).

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::ml {

std::string sha256Hex(std::string_view bytes);
// Reads the file in pieces. Throws MLError(io) when it cannot be read.
std::string fileSha256Hex(const std::filesystem::path& file);

}  // namespace platform::ml
