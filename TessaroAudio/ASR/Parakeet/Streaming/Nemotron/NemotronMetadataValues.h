#pragma once
// Reading the values of a Nemotron "metadata.json" document: integral
// numbers (written as integers or as doubles without a fraction, within the
// signed 64-bit range) and lists of them; anything else is "not given".

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::NemotronMetadataValues {

// The integral value of `value`, or nullopt.
std::optional<std::int64_t> integral(const nlohmann::json& value);
// The integral value under `key` of `object`, or nullopt when absent or not integral.
std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key);
// The list of integral values under `key`, or nullopt when absent, not a
// list or holding any entry that is not integral.
std::optional<std::vector<std::int64_t>> integerList(const nlohmann::json& object, const char* key);

// Whether the product of `factors` fits in a signed 64-bit integer.
bool productFits(std::initializer_list<std::int64_t> factors);

// Throws ASRError.processingFailed("Invalid metadata.json value for <key>: <problem>").
[[noreturn]] void refuse(const std::string& key, const std::string& problem);
// Refuses (naming `key`) a shape with a negative extent or an element count beyond 64 bits.
void checkShape(const std::vector<std::int64_t>& shape, const std::string& key);
// The element count of a shape checkShape accepted.
std::int64_t elementCount(const std::vector<std::int64_t>& shape);
// Refuses, naming `key`, an `array` of `elements` beyond `limit`: the most a
// model's arrays hold, so a damaged file cannot make a load reserve gigabytes.
void checkArray(const std::string& key, const std::string& array, std::int64_t elements, std::int64_t limit);

}  // namespace tessaro::NemotronMetadataValues
