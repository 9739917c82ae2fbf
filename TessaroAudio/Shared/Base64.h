#pragma once
// Base64 text (RFC 4648 alphabet) to bytes, for parameter files that carry
// tensors as text.

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Decodes `text`, skipping every character outside the alphabet and "="
// (line breaks, spaces). What remains must be whole groups of four with "="
// padding only at the end; otherwise nullopt.
std::optional<std::string> decodeBase64IgnoringUnknownCharacters(std::string_view text);

}  // namespace tessaro
