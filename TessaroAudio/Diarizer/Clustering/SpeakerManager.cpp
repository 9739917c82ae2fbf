/*
 * Matches incoming embeddings against stored speakers and creates numbered speakers for those that
 * don't match. assignSpeaker normalises the embedding and finds the nearest main embedding by
 * cosine distance. It then either updates that speaker or, for long enough speech, adds a new one
 * under the next free number. nextSpeakerId_ and highestSpeakerId_ are maintained by
 * assignSpeaker, initializeKnownSpeakers, reset and the upserts, and freeSpeakerNumber skips
 * numbers already stored. findSpeaker and findMatchingSpeakers only read and accept a distance
 * equal to the threshold, whereas assignSpeaker needs it strictly below.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerManager.h"

#include "TessaroAudio/Diarizer/Clustering/SpeakerId.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerUtilities.h"
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <limits>

namespace tessaro {

namespace {

// The weight of the old main embedding when a close match updates it.
constexpr float embeddingUpdateAlpha = 0.9f;

}  // namespace

SpeakerManager::SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                               float minEmbeddingUpdateDuration)
    : speakerThreshold(speakerThreshold), embeddingThreshold(embeddingThreshold),
      minSpeechDuration(minSpeechDuration), minEmbeddingUpdateDuration(minEmbeddingUpdateDuration) {}

// Starts with no id and an infinite distance, which is what an empty database returns. The strict
// comparison keeps the first of equal distances in iteration order, and a NaN distance never wins.
SpeakerManager::Closest SpeakerManager::findClosestSpeaker(const std::vector<float>& embedding) const {
  Closest best{std::nullopt, std::numeric_limits<float>::infinity()};
  for (const auto& [id, speaker] : speakerDatabase_) {
    const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
    if (distance < best.distance) best = {id, distance};
  }
  return best;
}

// Counts up from nextSpeakerId_ past numbers whose decimal text is a stored id: with next at 3 and
// "3" and "4" stored, it gives 5. Only the exact to_string form blocks a number, so a stored "03"
// does not block 3. Returns nothing once INT64_MAX itself is taken.
std::optional<int64_t> SpeakerManager::freeSpeakerNumber() const {
  int64_t candidate = nextSpeakerId_;
  while (speakerDatabase_.contains(std::to_string(candidate))) {
    if (candidate == std::numeric_limits<int64_t>::max()) return std::nullopt;
    ++candidate;
  }
  return candidate;
}

std::optional<Speaker> SpeakerManager::assignSpeaker(const std::vector<float>& embedding, float speechDuration,
                                                     float, std::optional<float> speakerThreshold,
                                                     std::optional<std::string> newName) {
  // An embedding of the wrong size is refused before any lookup or change.
  if (embedding.size() != embeddingSize) {
    logger_.error("Invalid embedding size: " + std::to_string(embedding.size()));
    return std::nullopt;
  }
  const std::vector<float> normalized = VDSPOperations::l2Normalize(embedding);
  const float threshold = speakerThreshold.value_or(this->speakerThreshold);
  const Closest closest = findClosestSpeaker(normalized);

  // A match needs the distance strictly below the threshold. With a threshold of 0.65, a distance
  // of exactly 0.65 falls through to creating a new speaker.
  if (closest.speakerId && closest.distance < threshold) {
    updateExistingSpeaker(*closest.speakerId, normalized, speechDuration, closest.distance);
    // Returns a copy of the record as updated.
    return speakerDatabase_.at(*closest.speakerId);
  }
  // Written as a negated <= so that a NaN duration also counts as too short.
  if (!(minSpeechDuration <= speechDuration)) {
    logger_.debug("Audio segment too short (" + floatText(speechDuration) + "s) to create new speaker");
    return std::nullopt;
  }
  // After known speakers were taken in, the counter can point at an id that
  // is already stored; such ids are passed over rather than replaced.
  const std::optional<int64_t> number = freeSpeakerNumber();
  if (!number) {
    logger_.error("No free numeric speaker id left");
    return std::nullopt;
  }
  const std::string id = std::to_string(*number);
  // followingSpeakerNumber holds at INT64_MAX, so once that number is used, the next search finds
  // it taken and gives up.
  nextSpeakerId_ = followingSpeakerNumber(*number);
  highestSpeakerId_ = std::max(highestSpeakerId_, *number);

  const SpeakerDate now = speakerDateNow();
  // The default name is "Speaker " followed by the id, for example "Speaker 7". Both dates share
  // one clock reading, while the first sample takes its own.
  Speaker speaker(id, newName ? std::move(*newName) : "Speaker " + id, normalized, speechDuration, now, now, false);
  // The first sample is the normalised embedding itself, so re-deriving the main embedding from
  // this one-sample history leaves it as it was.
  speaker.addRawEmbedding(RawEmbedding(platform::UUID::random(), normalized, speakerDateNow()));
  // freeSpeakerNumber has already passed over stored ids, so this inserts a new entry rather than
  // replacing one.
  const auto stored = speakerDatabase_.insert_or_assign(id, std::move(speaker)).first;
  logger_.info("Created new speaker " + id + " (distance to closest: " + floatText(closest.distance) + ")");
  return stored->second;
}

void SpeakerManager::updateExistingSpeaker(const std::string& speakerId, const std::vector<float>& embedding,
                                           float duration, float distance) {
  const auto found = speakerDatabase_.find(speakerId);
  if (found == speakerDatabase_.end()) {
    logger_.error("Speaker " + speakerId + " not found in database");
    return;
  }
  Speaker& speaker = found->second;
  // There are two bands. Below embeddingThreshold, the main embedding becomes normalise(0.9 × old
  // + 0.1 × sample) and the sample joins the history. From embeddingThreshold up to the match
  // threshold, only duration and updatedAt change.
  if (distance < embeddingThreshold) {
    // A near-zero embedding is refused there with no change at all, not even to the duration.
    speaker.updateMainEmbedding(duration, embedding, platform::UUID::random(), embeddingUpdateAlpha);
    return;
  }
  speaker.duration += duration;
  speaker.updatedAt = speakerDateNow();
}

SpeakerManager::Match SpeakerManager::findSpeaker(const std::vector<float>& embedding,
                                                  std::optional<float> speakerThreshold) const {
  const Closest closest = findClosestSpeaker(embedding);
  // Only reads: the input is not normalised and nothing is updated. An equal distance counts as a
  // match here.
  if (closest.speakerId && closest.distance <= speakerThreshold.value_or(this->speakerThreshold)) {
    return {closest.speakerId, closest.distance};
  }
  // A closest speaker beyond the threshold is not reported, and the distance comes back infinite.
  return {std::nullopt, std::numeric_limits<float>::infinity()};
}

std::vector<SpeakerManager::SpeakerDistance> SpeakerManager::findMatchingSpeakers(
    const std::vector<float>& embedding, std::optional<float> speakerThreshold) const {
  const float threshold = speakerThreshold.value_or(this->speakerThreshold);
  std::vector<SpeakerDistance> matches;
  for (const auto& [id, speaker] : speakerDatabase_) {
    const float distance = SpeakerUtilities::cosineDistance(embedding, speaker.currentEmbedding);
    if (distance <= threshold) matches.push_back({id, distance});
  }
  // stable_sort keeps speakers at equal distance in database iteration order.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const SpeakerDistance& a, const SpeakerDistance& b) { return a.distance < b.distance; });
  return matches;
}

void SpeakerManager::initializeKnownSpeakers(const std::vector<Speaker>& speakers, SpeakerInitializationMode mode,
                                             bool preserveIfPermanent) {
  // Reset runs first, so in reset mode only the kept permanent records can meet an incoming id.
  if (mode == SpeakerInitializationMode::reset) reset(preserveIfPermanent);
  int64_t maxId = 0;
  for (const Speaker& incoming : speakers) {
    // Records of the wrong size are skipped and do not count toward the counters.
    if (incoming.currentEmbedding.size() != embeddingSize) {
      logger_.warning("Skipping speaker " + incoming.id +
                      " - invalid embedding size: " + std::to_string(incoming.currentEmbedding.size()));
      continue;
    }
    const auto stored = speakerDatabase_.find(incoming.id);
    if (stored == speakerDatabase_.end()) {
      // An unknown id is stored exactly as given, with no normalisation and no history cap.
      speakerDatabase_.emplace(incoming.id, incoming);
    } else {
      Speaker& existing = stored->second;
      // A permanent stored record refuses merge and overwrite only when preserveIfPermanent is
      // set. Skip mode keeps every stored record anyway.
      const bool protectedRecord = existing.isPermanent && preserveIfPermanent;
      switch (mode) {
        case SpeakerInitializationMode::merge:
          if (protectedRecord) {
            logger_.warning("Failed to merge Speaker " + incoming.id + " into Speaker " + existing.id +
                            " because the existing speaker is permanent. Skipping");
            continue;
          }
          logger_.warning("Speaker " + incoming.id + " is already initialized. Merging with old speaker.");
          // The stored record absorbs the incoming one and takes its name, keeping its own id,
          // createdAt and permanence.
          existing.mergeWith(incoming, incoming.name);
          break;
        case SpeakerInitializationMode::overwrite:
        case SpeakerInitializationMode::reset:
          if (protectedRecord) {
            logger_.warning("Failed to overwrite Speaker " + incoming.id + " because it is permanent. Skipping");
            continue;
          }
          logger_.warning("Speaker " + incoming.id + " is already initialized. Overwriting old speaker.");
          // The whole record is replaced, including createdAt and the permanence flag.
          existing = incoming;
          break;
        case SpeakerInitializationMode::skip:
          logger_.warning("Speaker " + incoming.id + " is already initialized. Skipping new speaker.");
          continue;
      }
    }
    // Only ids inserted, merged or overwritten here count; skipped and refused ones do not.
    if (const auto value = numericSpeakerId(incoming.id)) maxId = std::max(maxId, *value);
    logger_.info("Initialized known speaker: " + incoming.id + " with " +
                 std::to_string(incoming.rawEmbeddings.size()) + " raw embeddings");
  }
  // The counters are replaced, not raised, so stored numeric ids above this call's maximum are not
  // reflected. With "8" stored and "2" and "3" merged in, next becomes 4, and assignSpeaker later
  // passes over 8. Because maxId starts at 0, negative ids cannot lower it.
  highestSpeakerId_ = maxId;
  nextSpeakerId_ = followingSpeakerNumber(maxId);
  logger_.info("Initialized with " + std::to_string(speakerDatabase_.size()) +
               " known speakers, next ID will be: " + std::to_string(nextSpeakerId_));
}

void SpeakerManager::reset(bool keepIfPermanent) {
  // Without keepIfPermanent everything is removed and the counters restart, so the next new
  // speaker is "1".
  if (!keepIfPermanent) {
    speakerDatabase_.clear();
    nextSpeakerId_ = 1;
    highestSpeakerId_ = 0;
  } else {
    std::erase_if(speakerDatabase_, [](const auto& entry) { return !entry.second.isPermanent; });
    // The counters are rebuilt from the permanent ids that remain. With "5" and "alice" kept,
    // highest is 5 and next is 6.
    int64_t highest = 0;
    for (const auto& [id, speaker] : speakerDatabase_) {
      if (const auto value = numericSpeakerId(id)) highest = std::max(highest, *value);
    }
    highestSpeakerId_ = highest;
    nextSpeakerId_ = followingSpeakerNumber(highest);
  }
  logger_.info("Speaker database reset");
}

}  // namespace tessaro
