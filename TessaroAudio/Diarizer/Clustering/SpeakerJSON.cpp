/*
 * Reads each field of a speaker record's JSON with a type check that throws nlohmann::json's
 * type_error 302, naming the key and what was expected. Every reader goes through requiredValue.
 * It first confirms the container is an object, then fetches the key with at(), so a missing key
 * raises at()'s own out_of_range error.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerJSON.h"

#include <cmath>
#include <limits>

namespace tessaro::speakerjson {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void mistyped(const char* key, const char* expected, const Json& value) {
  // The message reads "<key>" must be <expected>, for example "duration" must be a number.
  throw Json::type_error::create(302, std::string("\"") + key + "\" must be " + expected, &value);
}

// A number as a float. One beyond the float's range would be read as an
// infinity, which the record's JSON cannot hold when it is written back.
float floatOf(const char* key, const char* expected, const Json& value) {
  if (!value.is_number()) mistyped(key, expected, value);
  const double number = value.get<double>();
  // The value is checked as a double before narrowing, so 1e39 is rejected rather than becoming an
  // infinity.
  if (std::fabs(number) > std::numeric_limits<float>::max()) mistyped(key, "within the range of a float", value);
  return static_cast<float>(number);
}

}  // namespace

const Json& requiredValue(const Json& json, const char* key) {
  if (!json.is_object()) mistyped(key, "a key of an object", json);
  return json.at(key);
}

std::string requiredString(const Json& json, const char* key) {
  const Json& value = requiredValue(json, key);
  if (!value.is_string()) mistyped(key, "a string", value);
  return value.get<std::string>();
}

std::vector<float> requiredFloats(const Json& json, const char* key) {
  const Json& array = requiredValue(json, key);
  if (!array.is_array()) mistyped(key, "an array of numbers", array);
  std::vector<float> values;
  values.reserve(array.size());
  // Every element is checked, and one bad element rejects the whole array under the array's key.
  for (const Json& element : array) values.push_back(floatOf(key, "an array of numbers", element));
  return values;
}

float requiredFloat(const Json& json, const char* key) {
  return floatOf(key, "a number", requiredValue(json, key));
}

int64_t requiredInteger(const Json& json, const char* key) {
  const Json& value = requiredValue(json, key);
  if (!value.is_number_integer()) mistyped(key, "an integer", value);
  // An unsigned value above INT64_MAX, such as 9223372036854775808, is rejected rather than read
  // into a signed 64-bit integer.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    mistyped(key, "a 64-bit signed integer", value);
  }
  return value.get<int64_t>();
}

bool requiredBool(const Json& json, const char* key) {
  const Json& value = requiredValue(json, key);
  if (!value.is_boolean()) mistyped(key, "a boolean", value);
  return value.get<bool>();
}

SpeakerDate requiredDate(const Json& json, const char* key) {
  const Json& value = requiredValue(json, key);
  // Integers and fractions are both accepted, so 1.5 means one and a half seconds after 1970.
  if (!value.is_number()) mistyped(key, "a number of seconds since 1970", value);
  const auto date = speakerDateFromSecondsSince1970(value.get<double>());
  // Rejected when not finite or beyond 9e12 seconds in either direction.
  if (!date) mistyped(key, "a number of seconds since 1970 within range", value);
  return *date;
}

}  // namespace tessaro::speakerjson
