#pragma once
// The stored profile of one known speaker: identity, display name, a
// unit-length main embedding re-derived from a bounded history of recent
// samples, accumulated speech seconds, timestamps, an update counter, and the
// permanence flag that protects it in the speaker database. A plain value; the
// database that holds it serialises access.

#include "TessaroAudio/Diarizer/Clustering/RawEmbedding.h"
#include "TessaroAudio/Diarizer/Clustering/SendableSpeaker.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerDate.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct Speaker {
  // The most samples the history keeps.
  static constexpr std::size_t maxRawEmbeddings = 50;

  // id: a new random UUID text when absent; name: the id when absent; the
  // embedding is stored L2-normalised; both dates: now when absent (one
  // reading of the clock). Starts with updateCount 1 and an empty history.
  Speaker(std::optional<std::string> id, std::optional<std::string> name, const std::vector<float>& currentEmbedding,
          float duration = 0, std::optional<SpeakerDate> createdAt = std::nullopt,
          std::optional<SpeakerDate> updatedAt = std::nullopt, bool isPermanent = false);

  std::string id;
  std::string name;
  std::vector<float> currentEmbedding;
  // Accumulated speech seconds.
  float duration = 0;
  SpeakerDate createdAt;
  SpeakerDate updatedAt;
  int64_t updateCount = 1;
  std::vector<RawEmbedding> rawEmbeddings;
  bool isPermanent = false;

  // Adds a sample of `duration` seconds: it joins the history, then the main
  // embedding becomes the normalised blend alpha × old + (1 − alpha) × sample.
  // A near-zero embedding (sum of squares at most 0.01, or NaN) changes nothing.
  void updateMainEmbedding(float duration, const std::vector<float>& embedding, platform::UUID segmentId,
                           float alpha);
  // Appends a sample (dropping the one at index 0 when 50 are held) and
  // re-derives the main embedding; a near-zero sample is ignored.
  void addRawEmbedding(const RawEmbedding& sample);
  // The main embedding becomes the normalised mean of the samples as long as
  // the first one; nothing happens with an empty history.
  void recalculateMainEmbedding();
  // Removes the first sample of that segment and returns it.
  std::optional<RawEmbedding> removeRawEmbedding(platform::UUID segmentId);
  // Absorbs `other`: the histories joined (the newest 50 when longer, newest
  // first), durations and update counts added, optionally renamed. The id,
  // creation date and permanence stay.
  void mergeWith(const Speaker& other, std::optional<std::string> keepName = std::nullopt);

  SendableSpeaker toSendable() const { return SendableSpeaker(*this); }

  // An object with the nine keys "id", "name", "currentEmbedding", "duration",
  // "createdAt", "updatedAt", "updateCount", "rawEmbeddings", "isPermanent" in
  // this order; dates are seconds since 1970-01-01T00:00:00Z.
  nlohmann::ordered_json toJSON() const;
  // Requires all nine keys with their types (other keys are ignored) and
  // stores the values as read: no normalisation, no cap, no defaults. Throws
  // nlohmann::json's error otherwise.
  static Speaker fromJSON(const nlohmann::ordered_json& json);

  // Records are the same speaker when their ids are equal.
  bool operator==(const Speaker& other) const { return id == other.id; }
};

}  // namespace tessaro

template <>
struct std::hash<tessaro::Speaker> {
  std::size_t operator()(const tessaro::Speaker& speaker) const noexcept {
    return std::hash<std::string>()(speaker.id);
  }
};
