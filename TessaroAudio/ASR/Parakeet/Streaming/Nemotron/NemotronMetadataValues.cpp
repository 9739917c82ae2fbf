/*
 * Converts metadata JSON values into signed 64-bit integers and checks shapes and element counts,
 * throwing processingFailed through refuse. integer and integerList both go through integral, so a
 * float without a fraction counts, and a value outside the int64 range is absent rather than
 * clamped. elementCount multiplies without checking and relies on checkShape having accepted the
 * shape first.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMetadataValues.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <cmath>

namespace tessaro::NemotronMetadataValues {

std::optional<std::int64_t> integral(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // An unsigned value such as 2^63 would not fit and is reported absent.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return std::nullopt;
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    // The upper bound excludes 2^63, which is INT64_MAX + 1, while −2^63 is INT64_MIN and is
    // accepted.
    const double number = value.get<double>();
    // Within ±2^63, where every integral double converts exactly.
    if (std::isfinite(number) && number == std::trunc(number) && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0)
      return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return integral(*found);
}

std::optional<std::vector<std::int64_t>> integerList(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  // A value under the key that is not an array counts as absent, just like a missing key.
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<std::int64_t> values;
  values.reserve(found->size());
  for (const auto& entry : *found) {
    const auto value = integral(entry);
    // A single non-integral entry, as in [1, 2.5], makes the whole list absent.
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

bool productFits(std::initializer_list<std::int64_t> factors) {
  // The product builds up left to right and stops at the first overflow; an empty list gives 1,
  // which fits.
  std::int64_t product = 1;
  for (std::int64_t factor : factors)
    if (__builtin_mul_overflow(product, factor, &product)) return false;
  return true;
}

void refuse(const std::string& key, const std::string& problem) {
  throw ASRError::processingFailed("Invalid metadata.json value for " + key + ": " + problem);
}

void checkShape(const std::vector<std::int64_t>& shape, const std::string& key) {
  std::int64_t product = 1;
  // Each extent is checked for sign and then multiplied in; after a zero extent the product stays
  // 0, so later extents cannot overflow.
  for (std::int64_t extent : shape) {
    if (extent < 0) refuse(key, "extent " + std::to_string(extent) + " is negative");
    if (__builtin_mul_overflow(product, extent, &product)) refuse(key, "element count overflows");
  }
}

std::int64_t elementCount(const std::vector<std::int64_t>& shape) {
  std::int64_t count = 1;
  // An empty shape gives 1.
  for (std::int64_t extent : shape) count *= extent;
  return count;
}

void checkArray(const std::string& key, const std::string& array, std::int64_t elements, std::int64_t limit) {
  // Only counts strictly above `limit` are refused; a count equal to it passes.
  if (elements > limit)
    refuse(key, array + " has " + std::to_string(elements) + " elements, more than the " + std::to_string(limit) +
                    " an array may hold");
}

}  // namespace tessaro::NemotronMetadataValues
