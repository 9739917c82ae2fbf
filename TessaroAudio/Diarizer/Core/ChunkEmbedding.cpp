/*
 * Converts a ChunkEmbedding to and from an insertion-ordered JSON object. toJSON writes the seven
 * fields in declaration order. fromJSON reads each key through requiredValue, which looks up the
 * key and checks its JSON type, and through numberArray, which also checks every array element.
 * The first missing or mistyped key throws, so no partly filled chunk is returned.
 */
#include "TessaroAudio/Diarizer/Core/ChunkEmbedding.h"

namespace tessaro {

namespace {

using Json = nlohmann::ordered_json;

// hasType is one of the json type predicates; at throws for a missing key, and a wrong type throws
// type_error 302 naming the key.
const Json& requiredValue(const Json& json, const char* key, bool (Json::*hasType)() const noexcept,
                          const char* typeName) {
  const Json& value = json.at(key);
  if (!(value.*hasType)()) {
    throw Json::type_error::create(302, std::string("\"") + key + "\" must be " + typeName, &value);
  }
  return value;
}

// Integers are accepted as numbers and converted, so 3 becomes 3.0f; any string or null element
// throws.
template <typename Element>
std::vector<Element> numberArray(const Json& json, const char* key) {
  const Json& array = requiredValue(json, key, &Json::is_array, "an array");
  std::vector<Element> values;
  values.reserve(array.size());
  for (const Json& element : array) {
    if (!element.is_number()) {
      throw Json::type_error::create(302, std::string("\"") + key + "\" must hold numbers only", &element);
    }
    values.push_back(element.get<Element>());
  }
  return values;
}

}  // namespace

Json ChunkEmbedding::toJSON() const {
  Json json = Json::object();
  json["speakerId"] = speakerId;
  json["chunkIndex"] = chunkIndex;
  json["speakerIndex"] = speakerIndex;
  json["startTimeSeconds"] = startTimeSeconds;
  json["endTimeSeconds"] = endTimeSeconds;
  json["embedding256"] = embedding256;
  json["rho128"] = rho128;
  return json;
}

ChunkEmbedding ChunkEmbedding::fromJSON(const Json& json) {
  ChunkEmbedding chunk;
  chunk.speakerId = requiredValue(json, "speakerId", &Json::is_string, "a string").get<std::string>();
  // is_number_integer rejects 2.0, so indices must be written without a fraction.
  chunk.chunkIndex = requiredValue(json, "chunkIndex", &Json::is_number_integer, "an integer").get<int64_t>();
  chunk.speakerIndex = requiredValue(json, "speakerIndex", &Json::is_number_integer, "an integer").get<int64_t>();
  chunk.startTimeSeconds = requiredValue(json, "startTimeSeconds", &Json::is_number, "a number").get<double>();
  chunk.endTimeSeconds = requiredValue(json, "endTimeSeconds", &Json::is_number, "a number").get<double>();
  chunk.embedding256 = numberArray<float>(json, "embedding256");
  chunk.rho128 = numberArray<double>(json, "rho128");
  return chunk;
}

}  // namespace tessaro
