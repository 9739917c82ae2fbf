/*
 * Reads and writes the four numbers of the voice's tts.json. fromJSON fetches the "ae" and "ttl"
 * sections and then each integer through member and positiveInteger, and any failure throws
 * configLoadFailed. toJSON writes the same four keys back under the same names.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Config.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

#include <limits>

namespace tessaro {
namespace {

// The upper bound for every configuration value, held as int64 so the comparisons below cannot
// overflow.
constexpr int64_t kLargestValue = std::numeric_limits<int32_t>::max();

// `where` appears only in the not-an-object message. The missing-key message names the key.
const nlohmann::json& member(const nlohmann::json& object, const char* key, const std::string& where) {
  if (!object.is_object()) throw Supertonic3Error::configLoadFailed("\"" + where + "\" is not an object");
  const auto found = object.find(key);
  if (found == object.end()) throw Supertonic3Error::configLoadFailed("key \"" + std::string(key) + "\" is missing");
  return *found;
}

int64_t positiveInteger(const nlohmann::json& section, const char* key, const std::string& where) {
  const nlohmann::json& value = member(section, key, where);
  // Unsigned JSON integers are bounded through uint64 so that huge values are not read back as
  // negative. Floats such as 44100.0, strings and booleans fail is_number_integer and are
  // rejected. For example, 0 and -3 fail the lower bound, and 3000000000 fails the upper.
  const bool whole = value.is_number_integer() &&
                     (value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(kLargestValue)
                                                 : value.get<int64_t>() <= kLargestValue);
  if (!whole || value.get<int64_t>() < 1) {
    throw Supertonic3Error::configLoadFailed("\"" + std::string(key) + "\" must be a whole number from 1 to " +
                                             std::to_string(kLargestValue) + ", got " + value.dump());
  }
  return value.get<int64_t>();
}

}  // namespace

Supertonic3Config Supertonic3Config::fromJSON(const nlohmann::json& document) {
  // A document that is not an object is reported as "tts.json" not being an object.
  const nlohmann::json& ae = member(document, "ae", "tts.json");
  const nlohmann::json& ttl = member(document, "ttl", "tts.json");
  Supertonic3Config config;
  config.ae.sampleRate = positiveInteger(ae, "sample_rate", "ae");
  config.ae.baseChunkSize = positiveInteger(ae, "base_chunk_size", "ae");
  config.ttl.chunkCompressFactor = positiveInteger(ttl, "chunk_compress_factor", "ttl");
  config.ttl.latentDim = positiveInteger(ttl, "latent_dim", "ttl");
  return config;
}

nlohmann::ordered_json Supertonic3Config::toJSON() const {
  nlohmann::ordered_json document;
  document["ae"]["sample_rate"] = ae.sampleRate;
  document["ae"]["base_chunk_size"] = ae.baseChunkSize;
  document["ttl"]["chunk_compress_factor"] = ttl.chunkCompressFactor;
  document["ttl"]["latent_dim"] = ttl.latentDim;
  return document;
}

}  // namespace tessaro
