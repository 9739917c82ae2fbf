#pragma once
// The in-memory speaker database of streaming diarization. It keeps known
// speakers by id, matches each new speech embedding to the closest one by
// cosine distance, then updates that speaker or creates one under the next
// numeric id ("1", "2", …); it takes in known speakers under an
// initialisation mode and offers the maintenance operations a client needs
// to curate the database (permanence, merges, removals, upserts, queries).
//
// A value: a copy is an independent database. It holds no lock; the owner
// serialises calls on one instance. Nothing fails by exception: a refusal is
// an absent result (or false) plus one line on the "SpeakerManager" log.
// Speakers are visited in ascending id text order (the map's own order).

#include "TessaroAudio/Diarizer/Clustering/Speaker.h"
#include "TessaroAudio/Diarizer/Clustering/SpeakerInitializationMode.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class SpeakerManager {
public:
  // The only embedding length assignSpeaker and initializeKnownSpeakers take.
  static constexpr std::size_t embeddingSize = 256;

  struct Match {
    std::optional<std::string> id;
    float distance;
  };
  struct SpeakerDistance {
    std::string id;
    float distance;
    bool operator==(const SpeakerDistance&) const = default;
  };
  struct MergeablePair {
    std::string speakerToMerge;
    std::string destination;
    bool operator==(const MergeablePair&) const = default;
  };
  struct GlobalSpeakerStats {
    int64_t totalSpeakers;
    float totalDuration;
    float averageConfidence;
    int64_t speakersWithHistory;
  };
  using SpeakerPredicate = std::function<bool(const Speaker&)>;

  SpeakerManager(float speakerThreshold, float embeddingThreshold, float minSpeechDuration,
                 float minEmbeddingUpdateDuration);

  // Default cosine-distance limit of a match (strict in assignSpeaker,
  // inclusive in the find operations).
  float speakerThreshold;
  // Distance below which a matched speaker's embedding is updated.
  float embeddingThreshold;
  // Seconds of speech needed to create a speaker.
  float minSpeechDuration;
  // Kept for clients; no operation reads it.
  float minEmbeddingUpdateDuration;

  int64_t nextSpeakerId() const { return nextSpeakerId_; }
  int64_t highestSpeakerId() const { return highestSpeakerId_; }

  void initializeKnownSpeakers(const std::vector<Speaker>& speakers, SpeakerInitializationMode mode,
                               bool preserveIfPermanent);
  void reset(bool keepIfPermanent);
  // Matches the embedding (256 values, normalised first) to the closest
  // speaker below the threshold and updates it, or creates a speaker named
  // `newName` (or "Speaker " + id) when the segment is long enough. Returns a
  // copy of the stored record. `confidence` is not used. A created id is never
  // one already in the database.
  std::optional<Speaker> assignSpeaker(const std::vector<float>& embedding, float speechDuration, float confidence,
                                       std::optional<float> speakerThreshold = std::nullopt,
                                       std::optional<std::string> newName = std::nullopt);
  Match findSpeaker(const std::vector<float>& embedding, std::optional<float> speakerThreshold = std::nullopt) const;
  // Every speaker within the threshold, nearest first.
  std::vector<SpeakerDistance> findMatchingSpeakers(const std::vector<float>& embedding,
                                                    std::optional<float> speakerThreshold = std::nullopt) const;

  // Permanence; none of these touches any other field.
  void makeSpeakerPermanent(const std::string& id);
  void revokePermanence(const std::string& id);
  void resetPermanentFlags();

  // The destination absorbs the source, which leaves the database. Silently
  // does nothing for equal ids, unknown ids, or a permanent source when
  // stopIfPermanent is true.
  void mergeSpeaker(const std::string& source, const std::string& destination,
                    std::optional<std::string> mergedName = std::nullopt, bool stopIfPermanent = true);
  // Pairs closer than the threshold; the non-permanent side of a mixed pair
  // is the one to merge. Nothing is merged here.
  std::vector<MergeablePair> findMergeablePairs(std::optional<float> speakerThreshold,
                                                bool excludeIfBothPermanent) const;

  // Removals never lower the id counters.
  void removeSpeaker(const std::string& id, bool keepIfPermanent);
  // Removes speakers last updated strictly before `date`.
  void removeSpeakersInactive(SpeakerDate since, bool keepIfPermanent);
  void removeSpeakersInactive(double seconds, bool keepIfPermanent);
  // Calls the predicate once per speaker (permanent ones too).
  void removeSpeakers(const SpeakerPredicate& predicate, bool keepIfPermanent = true);

  // Ids in the map's order.
  std::vector<std::string> findSpeakers(const SpeakerPredicate& predicate) const;
  bool hasSpeaker(const std::string& id) const { return speakerDatabase_.contains(id); }
  int64_t speakerCount() const { return static_cast<int64_t>(speakerDatabase_.size()); }
  // Ascending text order ("10" before "2").
  std::vector<std::string> speakerIds() const;
  std::vector<std::string> getCurrentSpeakerNames() const { return speakerIds(); }
  std::vector<std::string> permanentSpeakerIds() const;
  std::map<std::string, Speaker> getAllSpeakers() const { return speakerDatabase_; }
  std::vector<Speaker> getSpeakerList() const;
  std::optional<Speaker> getSpeaker(const std::string& id) const;

  // Inserts a new speaker (embedding normalised, history and count as given;
  // a numeric id raises the counters past it) or updates a stored one field
  // by field (embedding as given, duration replaced, permanence only raised).
  void upsertSpeaker(const Speaker& speaker);
  void upsertSpeaker(const std::string& id, const std::optional<std::string>& name,
                     const std::vector<float>& currentEmbedding, float duration,
                     const std::vector<RawEmbedding>& rawEmbeddings, int64_t updateCount,
                     std::optional<SpeakerDate> createdAt, std::optional<SpeakerDate> updatedAt, bool isPermanent);
  // Moves one sample from the source's history to the end of the
  // destination's. With equal ids nothing changes and the answer says whether
  // that history holds the segment.
  bool reassignSegment(platform::UUID segmentId, const std::string& from, const std::string& to);
  GlobalSpeakerStats getGlobalSpeakerStats() const;

private:
  struct Closest {
    std::optional<std::string> speakerId;
    float distance;
  };
  Closest findClosestSpeaker(const std::vector<float>& embedding) const;
  void updateExistingSpeaker(const std::string& speakerId, const std::vector<float>& embedding, float duration,
                             float distance);
  // The next id not in the database from nextSpeakerId_ on, or nothing when
  // the 64-bit range is used up.
  std::optional<int64_t> freeSpeakerNumber() const;

  AppLogger logger_{"SpeakerManager"};
  std::map<std::string, Speaker> speakerDatabase_;
  int64_t nextSpeakerId_ = 1;
  int64_t highestSpeakerId_ = 0;
};

}  // namespace tessaro
