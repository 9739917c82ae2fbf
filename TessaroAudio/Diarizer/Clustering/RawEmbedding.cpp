/*
 * Builds and serializes one embedding sample. The constructor stores the vector L2-normalised,
 * while fromJSON restores the stored vector exactly as written.
 */
#include "TessaroAudio/Diarizer/Clustering/RawEmbedding.h"

#include "TessaroAudio/Diarizer/Clustering/SpeakerJSON.h"
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"

namespace tessaro {

RawEmbedding::RawEmbedding(platform::UUID segmentId, const std::vector<float>& embedding, SpeakerDate timestamp)
    : segmentId(segmentId), embedding(VDSPOperations::l2Normalize(embedding)), timestamp(timestamp) {}

nlohmann::ordered_json RawEmbedding::toJSON() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["segmentId"] = segmentId.uuidString();
  json["embedding"] = embedding;
  json["timestamp"] = secondsSince1970(timestamp);
  return json;
}

RawEmbedding RawEmbedding::fromJSON(const nlohmann::ordered_json& json) {
  const std::string idText = speakerjson::requiredString(json, "segmentId");
  const auto segmentId = platform::UUID::parse(idText);
  if (!segmentId) {
    // A segmentId text that is not a UUID raises nlohmann's type_error 302, pointing at that
    // value.
    throw nlohmann::ordered_json::type_error::create(302, "\"segmentId\" must be a UUID text",
                                                     &json.at("segmentId"));
  }
  std::vector<float> embedding = speakerjson::requiredFloats(json, "embedding");
  // Constructed with an empty vector and then given the stored one, so a saved embedding is kept
  // as written rather than normalised again.
  RawEmbedding raw(*segmentId, {}, speakerjson::requiredDate(json, "timestamp"));
  raw.embedding = std::move(embedding);
  return raw;
}

}  // namespace tessaro
