// The safetensors container: an unsigned 64-bit little-endian header length
// N, N bytes of JSON naming each tensor's dtype, shape and byte span, then the
// data area the spans count from.

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

using LoadError = PocketTtsConstantsLoader::LoadError;
using json = nlohmann::json;
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();

// A JSON number's integer value; nullopt for anything else, and for a number
// no signed 64-bit integer holds.
std::optional<int64_t> integerValue(const json& value) {
  // nlohmann stores parsed non-negative integers as unsigned, so this branch takes negative
  // integers, and the unsigned ones go through the range check below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const auto raw = value.get<uint64_t>();
    if (raw > uint64_t(int64Max)) return std::nullopt;
    return int64_t(raw);
  }
  if (value.is_number_float()) {
    const double raw = std::trunc(value.get<double>());
    // The range test keeps the cast defined, since converting a double outside int64's range is
    // undefined; truncation comes first, so 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(raw) || raw < -9.2233720368547758e18 || raw >= 9.2233720368547758e18) return std::nullopt;
    return int64_t(raw);
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, PocketTtsConstantsLoader::SafetensorsTensor> PocketTtsConstantsLoader::parseSafetensors(
    std::span<const uint8_t> content, const std::string& fileLabel) {
  const std::string prefix = fileLabel + ".safetensors: ";
  const auto byteCount = int64_t(content.size());
  if (byteCount < 8) throw LoadError::invalidSize(prefix + "too small", 8, byteCount);
  uint64_t headerLength = 0;
  // The eight leading bytes are assembled low byte first, so 10 00 00 00 00 00 00 00 gives a
  // header length of 16 on any host.
  for (int i = 0; i < 8; ++i) headerLength |= uint64_t(content[std::size_t(i)]) << (8 * i);
  // Rejected before the conversion so that the signed arithmetic below cannot wrap.
  if (headerLength > uint64_t(int64Max)) {
    throw LoadError::invalidSize(prefix + "header length " + std::to_string(headerLength) + " exceeds Int.max",
                                 int64Max, byteCount);
  }
  const auto n = int64_t(headerLength);
  // Written as a subtraction so that nothing can overflow; a 100-byte file claiming n = 95 fails
  // here, because 92 < 95.
  if (byteCount - 8 < n) throw LoadError::invalidSize(prefix + "header overflow", byteCount, n);

  json header;
  try {
    header = json::parse(content.begin() + 8, content.begin() + 8 + n);
  } catch (const json::exception& error) {
    throw LoadError::malformed(prefix + "header JSON parse failed: " + error.what());
  }
  if (!header.is_object()) throw LoadError::malformed(prefix + "header is not a JSON object");

  const int64_t dataStart = 8 + n;  // ≤ byteCount, so no overflow below
  std::map<std::string, SafetensorsTensor> tensors;
  for (const auto& [key, entry] : header.items()) {
    // The metadata entry and any entry that is not an object are ignored, not rejected.
    if (key == "__metadata__" || !entry.is_object()) continue;
    const auto dtype = entry.find("dtype");
    const auto shape = entry.find("shape");
    const auto offsets = entry.find("data_offsets");
    if (dtype == entry.end() || !dtype->is_string() || shape == entry.end() || !shape->is_array() ||
        offsets == entry.end() || !offsets->is_array() || offsets->size() != 2) {
      throw LoadError::malformed(prefix + "malformed entry '" + key + "'");
    }
    SafetensorsTensor tensor;
    tensor.dtype = dtype->get<std::string>();
    // Extents need only be integers; zero and negative extents are not rejected here.
    for (const auto& extent : *shape) {
      const auto value = integerValue(extent);
      if (!value) throw LoadError::malformed(prefix + "bad shape for '" + key + "'");
      tensor.shape.push_back(*value);
    }
    const auto begin = integerValue((*offsets)[0]);
    const auto end = integerValue((*offsets)[1]);
    if (!begin || !end) throw LoadError::malformed(prefix + "bad offsets for '" + key + "'");
    if (*end < *begin) throw LoadError::invalidSize(prefix + "negative span for '" + key + "'", *begin, *end);
    // A span must start inside the data area: a negative begin would reach back into the header.
    if (*begin < 0) throw LoadError::invalidSize(prefix + "negative offset for '" + key + "'", 0, *begin);
    // Compared against the data area's size instead of adding: a 1000-byte file with dataStart 208
    // has 792 data bytes, so an end of 800 fails.
    if (*end > byteCount - dataStart) {
      // The reported reach is clamped to int64 max when dataStart + end would overflow.
      const int64_t reach = *end > int64Max - dataStart ? int64Max : dataStart + *end;
      throw LoadError::invalidSize(prefix + "tensor '" + key + "' overflows file", byteCount, reach);
    }
    // byteOffset counts from the start of `content`, not from the data area.
    tensor.byteOffset = dataStart + *begin;
    tensor.byteCount = *end - *begin;
    tensors.emplace(key, std::move(tensor));
  }
  return tensors;
}

}  // namespace tessaro
