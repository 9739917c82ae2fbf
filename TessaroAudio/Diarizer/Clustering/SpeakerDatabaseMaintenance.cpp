// The curating operations of the speaker database: permanence, merges,
// removals, queries, upserts, moving a sample and the global statistics.

#include "TessaroAudio/Diarizer/Clustering/SpeakerId.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerManager.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerUtilities.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

// Sets only the flag. updatedAt and the rest of the record stay as they are, and an unknown id is
// logged and ignored.
void SpeakerManager::makeSpeakerPermanent(const std::string& id) {
  const auto found = speakerDatabase_.find(id);
  if (found == speakerDatabase_.end()) {
    logger_.warning("Failed to mark speaker " + id + " as permanent (speaker not found).");
    return;
  }
  logger_.info("Marking speaker " + id + " as permanent.");
  found->second.isPermanent = true;
}

// Handles an unknown id the same way makeSpeakerPermanent does. Clearing a flag that is already
// clear changes nothing.
void SpeakerManager::revokePermanence(const std::string& id) {
  const auto found = speakerDatabase_.find(id);
  if (found == speakerDatabase_.end()) {
    logger_.warning("Failed to revoke permanence from speaker " + id + " (speaker not found).");
    return;
  }
  logger_.info("Revoking permanence from speaker " + id + ".");
  found->second.isPermanent = false;
}

// Clears the flag on every stored speaker in one pass, with no logging.
void SpeakerManager::resetPermanentFlags() {
  for (auto& [id, speaker] : speakerDatabase_) speaker.isPermanent = false;
}

void SpeakerManager::mergeSpeaker(const std::string& source, const std::string& destination,
                                  std::optional<std::string> mergedName, bool stopIfPermanent) {
  // Merging a speaker into itself would add its history, duration and update count to themselves
  // and then erase the only record, so equal ids are a no-op.
  if (source == destination) return;
  const auto from = speakerDatabase_.find(source);
  const auto into = speakerDatabase_.find(destination);
  // If either id is unknown, nothing happens and nothing is logged.
  if (from == speakerDatabase_.end() || into == speakerDatabase_.end()) return;
  // Only the source's permanence can stop the merge. A permanent destination still absorbs the
  // source and keeps its own flag.
  if (stopIfPermanent && from->second.isPermanent) return;
  into->second.mergeWith(from->second, std::move(mergedName));
  // The erase comes after the merge because mergeWith reads the source record. Removing that
  // single entry leaves the destination's iterator valid.
  speakerDatabase_.erase(from);
}

std::vector<SpeakerManager::MergeablePair> SpeakerManager::findMergeablePairs(std::optional<float> speakerThreshold,
                                                                            bool excludeIfBothPermanent) const {
  // The threshold defaults to the manager's speakerThreshold.
  const float threshold = speakerThreshold.value_or(this->speakerThreshold);
  std::vector<const Speaker*> speakers;
  for (const auto& [id, speaker] : speakerDatabase_) speakers.push_back(&speaker);
  std::vector<MergeablePair> pairs;
  // Each unordered pair is compared once (j > i). A pair counts only when the cosine distance of
  // the main embeddings is strictly below the threshold.
  for (std::size_t i = 0; i < speakers.size(); ++i) {
    for (std::size_t j = i + 1; j < speakers.size(); ++j) {
      const Speaker& a = *speakers[i];
      const Speaker& b = *speakers[j];
      // When the flag is set and both speakers are permanent, the pair is logged and skipped even
      // if the embeddings are close.
      if (excludeIfBothPermanent && a.isPermanent && b.isPermanent) {
        logger_.info("findMergeablePairs: Skipping " + a.id + " and " + b.id + " as both are permanent");
        continue;
      }
      if (SpeakerUtilities::cosineDistance(a.currentEmbedding, b.currentEmbedding) < threshold) {
        // The second id is a permanent speaker whenever either one is. If b is permanent the pair
        // is (a, b), otherwise (b, a), so a permanent a still ends up second. When neither is
        // permanent, b comes first.
        pairs.push_back(b.isPermanent ? MergeablePair{a.id, b.id} : MergeablePair{b.id, a.id});
      }
    }
  }
  return pairs;
}

void SpeakerManager::removeSpeaker(const std::string& id, bool keepIfPermanent) {
  const auto found = speakerDatabase_.find(id);
  // The permanence check comes before the existence check, so a permanent speaker gets its own
  // warning. A missing id gets "not found" whatever keepIfPermanent is.
  if (keepIfPermanent && found != speakerDatabase_.end() && found->second.isPermanent) {
    logger_.warning("Failed to remove speaker: " + id + " (Speaker is permanent)");
    return;
  }
  if (found == speakerDatabase_.end()) {
    logger_.warning("Failed to remove speaker: " + id + " (Speaker not found)");
    return;
  }
  speakerDatabase_.erase(found);
  logger_.info("Removing speaker: " + id);
}

void SpeakerManager::removeSpeakersInactive(SpeakerDate since, bool keepIfPermanent) {
  // Iterates a sorted copy of the ids, so erasing inside the loop never disturbs the iteration.
  // Each id is looked up before its own erase, so at() always finds it.
  for (const std::string& id : speakerIds()) {
    const Speaker& speaker = speakerDatabase_.at(id);
    // Removal needs updatedAt strictly before `since`, so a speaker updated exactly at the cutoff
    // stays.
    if (!(speaker.updatedAt < since) || (keepIfPermanent && speaker.isPermanent)) continue;
    speakerDatabase_.erase(id);
    logger_.info("Removing speaker " + id + " due to inactivity");
  }
}

void SpeakerManager::removeSpeakersInactive(double seconds, bool keepIfPermanent) {
  // The cutoff is now minus `seconds`. For 3600 it is one hour ago, so speakers not updated in the
  // last hour are removed; a negative value puts the cutoff in the future.
  const double cutoff = secondsSince1970(speakerDateNow()) - seconds;
  // A NaN `seconds` gives a NaN cutoff and removes nothing.
  if (std::isnan(cutoff)) return;
  std::optional<SpeakerDate> since = speakerDateFromSecondsSince1970(cutoff);
  // A cutoff outside the representable dates is clamped. An infinite `seconds` gives minus
  // infinity and then SpeakerDate::min(), which removes nothing. A value of −1e13 gives about
  // +1e13 and then SpeakerDate::max(), which removes every unprotected speaker whose updatedAt
  // lies below that maximum.
  if (!since) since = cutoff > 0 ? SpeakerDate::max() : SpeakerDate::min();
  removeSpeakersInactive(*since, keepIfPermanent);
}

void SpeakerManager::removeSpeakers(const SpeakerPredicate& predicate, bool keepIfPermanent) {
  // Visits the speakers as they were at the start, whatever the predicate sees.
  const std::map<std::string, Speaker> visited = speakerDatabase_;
  for (const auto& [id, speaker] : visited) {
    // The predicate is evaluated before the permanence test, so it runs for every speaker,
    // including permanent ones that are then kept.
    if (!predicate(speaker) || (keepIfPermanent && speaker.isPermanent)) continue;
    speakerDatabase_.erase(id);
    logger_.info("Removing speaker " + id + " based on predicate");
  }
}

// Returns ids in the database's own iteration order, with no sort applied, unlike speakerIds.
std::vector<std::string> SpeakerManager::findSpeakers(const SpeakerPredicate& predicate) const {
  std::vector<std::string> ids;
  for (const auto& [id, speaker] : speakerDatabase_) {
    if (predicate(speaker)) ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> SpeakerManager::speakerIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, speaker] : speakerDatabase_) ids.push_back(id);
  // This is a text sort, so "10" comes before "9".
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> SpeakerManager::permanentSpeakerIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, speaker] : speakerDatabase_) {
    if (speaker.isPermanent) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Each entry is a copy, so later changes to the database do not reach the returned list.
std::vector<Speaker> SpeakerManager::getSpeakerList() const {
  std::vector<Speaker> speakers;
  speakers.reserve(speakerDatabase_.size());
  for (const auto& [id, speaker] : speakerDatabase_) speakers.push_back(speaker);
  return speakers;
}

// Returns a copy of the record, or nothing for an unknown id.
std::optional<Speaker> SpeakerManager::getSpeaker(const std::string& id) const {
  const auto found = speakerDatabase_.find(id);
  if (found == speakerDatabase_.end()) return std::nullopt;
  return found->second;
}

void SpeakerManager::upsertSpeaker(const Speaker& speaker) {
  // Every field is forwarded. Because the name is always passed, an existing record takes this
  // speaker's name, and a false isPermanent does not clear a stored flag.
  upsertSpeaker(speaker.id, speaker.name, speaker.currentEmbedding, speaker.duration, speaker.rawEmbeddings,
                speaker.updateCount, speaker.createdAt, speaker.updatedAt, speaker.isPermanent);
}

void SpeakerManager::upsertSpeaker(const std::string& id, const std::optional<std::string>& name,
                                   const std::vector<float>& currentEmbedding, float duration,
                                   const std::vector<RawEmbedding>& rawEmbeddings, int64_t updateCount,
                                   std::optional<SpeakerDate> createdAt, std::optional<SpeakerDate> updatedAt,
                                   bool isPermanent) {
  // One clock reading serves both default dates of a new record and the updatedAt of an existing
  // one.
  const SpeakerDate now = speakerDateNow();
  const auto found = speakerDatabase_.find(id);
  if (found == speakerDatabase_.end()) {
    // A new record goes through the Speaker constructor, which normalises the embedding. The
    // history and update count are then set as given, with no 50-sample cap.
    Speaker speaker(id, name.value_or(id), currentEmbedding, duration, createdAt.value_or(now),
                    updatedAt.value_or(now), isPermanent);
    speaker.rawEmbeddings = rawEmbeddings;
    speaker.updateCount = updateCount;
    speakerDatabase_.emplace(id, std::move(speaker));
    // Numeric ids only push the counters up, never down. Inserting "42" while nextSpeakerId_ is 5
    // gives highest 42 and next 43, while "alice" leaves both unchanged.
    if (const auto value = numericSpeakerId(id)) {
      highestSpeakerId_ = std::max(highestSpeakerId_, *value);
      nextSpeakerId_ = std::max(nextSpeakerId_, followingSpeakerNumber(*value));
    }
    logger_.info("Inserted new speaker: " + id);
    return;
  }
  Speaker& stored = found->second;
  // An existing record takes the embedding as given, without normalising, and keeps its createdAt
  // even when one is passed.
  stored.currentEmbedding = currentEmbedding;
  stored.duration = duration;
  stored.rawEmbeddings = rawEmbeddings;
  stored.updateCount = updateCount;
  stored.updatedAt = updatedAt.value_or(now);
  if (name) stored.name = *name;
  // Permanence can only be granted here, never revoked. A missing name keeps the stored one.
  if (isPermanent) stored.isPermanent = true;
  logger_.info("Updated existing speaker: " + id);
}

bool SpeakerManager::reassignSegment(platform::UUID segmentId, const std::string& from, const std::string& to) {
  const auto source = speakerDatabase_.find(from);
  const auto destination = speakerDatabase_.find(to);
  if (source == speakerDatabase_.end() || destination == speakerDatabase_.end()) {
    logger_.warning("One or both speakers not found: from=" + from + ", to=" + to);
    return false;
  }
  auto& history = source->second.rawEmbeddings;
  // Finds the first sample carrying that segment id in the source history.
  const auto sample = std::find_if(history.begin(), history.end(),
                                   [&](const RawEmbedding& entry) { return entry.segmentId == segmentId; });
  if (sample == history.end()) {
    logger_.warning("Segment " + segmentId.uuidString() + " not found in speaker " + from);
    return false;
  }
  // Moving a sample to the history that holds it would leave it there twice.
  if (from == to) return true;
  // The sample is copied before erase invalidates its iterator, then appended to the end of the
  // destination history.
  const RawEmbedding moved = *sample;
  history.erase(sample);
  // Neither main embedding is re-derived, and the destination history is not trimmed to 50 here as
  // addRawEmbedding would do.
  destination->second.rawEmbeddings.push_back(moved);
  logger_.info("Reassigned segment " + segmentId.uuidString() + " from " + from + " to " + to);
  return true;
}

SpeakerManager::GlobalSpeakerStats SpeakerManager::getGlobalSpeakerStats() const {
  // An empty database returns zeros before the average could divide by zero.
  if (speakerDatabase_.empty()) return {0, 0, 0, 0};
  const auto totalSpeakers = static_cast<int64_t>(speakerDatabase_.size());
  float totalDuration = 0;
  int64_t updates = 0;
  int64_t speakersWithHistory = 0;
  for (const auto& [id, speaker] : speakerDatabase_) {
    totalDuration += speaker.duration;
    updates += speaker.updateCount;
    // Counts the speakers that hold at least one raw sample.
    if (!speaker.rawEmbeddings.empty()) ++speakersWithHistory;
  }
  // The mean updateCount per speaker, divided by 10. Counts 5, 12 and 7 give 24 / 3 / 10 = 0.8.
  // Counts 20 and 30 give 2.5, which is logged uncapped but returned capped at 1.
  const float ratio = static_cast<float>(updates) / static_cast<float>(totalSpeakers) / 10.0f;
  logger_.info("Global stats - Speakers: " + std::to_string(totalSpeakers) + ", Duration: " +
               fixedText(totalDuration, 1) + "s, Avg confidence: " + fixedText(ratio, 2) +
               ", With history: " + std::to_string(speakersWithHistory));
  return {totalSpeakers, totalDuration, std::min(ratio, 1.0f), speakersWithHistory};
}

}  // namespace tessaro
