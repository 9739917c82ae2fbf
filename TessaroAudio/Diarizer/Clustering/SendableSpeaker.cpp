/*
 * Converts a database Speaker into a plain value snapshot. It copies the name, duration, current
 * embedding and dates, and derives a numeric id from the speaker's text id.
 */
#include "TessaroAudio/Diarizer/Clustering/SendableSpeaker.h"

#include "TessaroAudio/Diarizer/Clustering/Speaker.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerId.h"

namespace tessaro {

SendableSpeaker::SendableSpeaker(int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                                 SpeakerDate createdAt, SpeakerDate updatedAt)
    : id(id), name(std::move(name)), duration(duration), mainEmbedding(std::move(mainEmbedding)),
      createdAt(createdAt), updatedAt(updatedAt) {}

// numericSpeakerId is tried first; any non-decimal id text falls back to speakerIdHash.
SendableSpeaker::SendableSpeaker(const Speaker& speaker)
    : id(numericSpeakerId(speaker.id).value_or(speakerIdHash(speaker.id))), name(speaker.name),
      duration(speaker.duration), mainEmbedding(speaker.currentEmbedding), createdAt(speaker.createdAt),
      updatedAt(speaker.updatedAt) {}

// For id 42 with an empty name this gives "Speaker #42".
std::string SendableSpeaker::label() const { return name.empty() ? "Speaker #" + std::to_string(id) : name; }

}  // namespace tessaro
