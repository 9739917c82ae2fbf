#pragma once
// One embedding sample of a speaker's history, with the audio segment it came
// from and its time, and its JSON form.

#include "TessaroAudio/Diarizer/Clustering/SpeakerDate.h"
#include "platform/core/UUID.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tessaro {

struct RawEmbedding {
  // Stores the embedding L2-normalised.
  RawEmbedding(platform::UUID segmentId, const std::vector<float>& embedding, SpeakerDate timestamp);

  platform::UUID segmentId;
  std::vector<float> embedding;
  SpeakerDate timestamp;

  // {"segmentId": upper-case UUID text, "embedding": [numbers], "timestamp": seconds since 1970}.
  nlohmann::ordered_json toJSON() const;
  // Requires the three keys with their types (other keys are ignored) and
  // stores the values as read, without normalising; throws nlohmann::json's
  // error otherwise.
  static RawEmbedding fromJSON(const nlohmann::ordered_json& json);

  bool operator==(const RawEmbedding&) const = default;
};

}  // namespace tessaro
