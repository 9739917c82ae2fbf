#pragma once
// A snapshot of a speaker for callers outside the speaker database, safe to
// hand between threads.

#include "TessaroAudio/Diarizer/Clustering/SpeakerDate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

struct Speaker;

struct SendableSpeaker {
  SendableSpeaker(int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                  SpeakerDate createdAt, SpeakerDate updatedAt);
  // id: the speaker's id when it is a decimal integer ("42" → 42, "-7" → −7),
  // otherwise speakerIdHash of the id text (stable across processes, never
  // negative, not unique).
  explicit SendableSpeaker(const Speaker& speaker);

  int64_t id;
  std::string name;
  float duration;
  std::vector<float> mainEmbedding;
  SpeakerDate createdAt;
  SpeakerDate updatedAt;

  // The name, or "Speaker #" and the id when the name is empty.
  std::string label() const;

  bool operator==(const SendableSpeaker& other) const { return id == other.id && name == other.name; }
};

}  // namespace tessaro

template <>
struct std::hash<tessaro::SendableSpeaker> {
  std::size_t operator()(const tessaro::SendableSpeaker& speaker) const noexcept {
    return std::hash<int64_t>()(speaker.id);
  }
};
