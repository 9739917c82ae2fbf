#pragma once
// Strict readers of the speaker records' JSON fields: a missing key or a value
// of another type (a float field's number beyond the float's range included)
// throws nlohmann::json's error naming the key.

#include "TessaroAudio/Diarizer/Clustering/SpeakerDate.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tessaro::speakerjson {

const nlohmann::ordered_json& requiredValue(const nlohmann::ordered_json& json, const char* key);
std::string requiredString(const nlohmann::ordered_json& json, const char* key);
std::vector<float> requiredFloats(const nlohmann::ordered_json& json, const char* key);
float requiredFloat(const nlohmann::ordered_json& json, const char* key);
int64_t requiredInteger(const nlohmann::ordered_json& json, const char* key);
bool requiredBool(const nlohmann::ordered_json& json, const char* key);
// A number of seconds since 1970 that names a representable date.
SpeakerDate requiredDate(const nlohmann::ordered_json& json, const char* key);

}  // namespace tessaro::speakerjson
