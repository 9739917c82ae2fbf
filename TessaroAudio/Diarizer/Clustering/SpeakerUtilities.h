#pragma once
// Stateless operations on speaker embeddings and records: the cosine distance
// of every speaker match, an embedding quality check, the assignment decision,
// validated creation of a speaker, moving-average updates, capped sample
// histories, merges and averages. Nothing is kept between calls; any thread
// may call at any time. Refusals are an absent result, a failure case or
// +infinity, each with one line on the "SpeakerUtilities" log.

#include "TessaroAudio/Diarizer/Clustering/AssignmentConfig.h"
#include "TessaroAudio/Diarizer/Clustering/RawEmbedding.h"
#include "TessaroAudio/Diarizer/Clustering/Speaker.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessaro {

struct AssignmentDecision {
  bool shouldAssign;
  bool shouldUpdate;
  // 1 − distance.
  float confidence;
  std::string reason;
};

struct SpeakerCreationParams {
  // Without a name the speaker is called "Speaker " and the id.
  SpeakerCreationParams(std::string id, std::optional<std::string> name, float duration, std::vector<float> embedding,
                        SpeakerDate createdAt, SpeakerDate updatedAt);

  std::string id;
  std::string name;
  float duration;
  std::vector<float> embedding;
  SpeakerDate createdAt;
  SpeakerDate updatedAt;
};

struct SpeakerCreationFailure {
  std::string reason;
};

using SpeakerCreationResult = std::variant<SpeakerCreationParams, SpeakerCreationFailure>;

struct SpeakerUpdateResult {
  // Absent when the blend was refused (empty or mismatched main embedding).
  std::optional<std::vector<float>> updatedMainEmbedding;
  std::vector<RawEmbedding> updatedRawEmbeddings;
  float updatedDuration;
  bool shouldRecalculate;
};

struct SpeakerUtilities {
  struct ClosestSpeaker {
    std::optional<Speaker> speaker;
    float distance;
  };
  struct RawEmbeddingAddition {
    std::vector<RawEmbedding> updated;
    bool shouldRecalculate;
  };
  struct RawEmbeddingRemoval {
    std::vector<RawEmbedding> updated;
    std::optional<RawEmbedding> removed;
    bool shouldRecalculate;
  };
  struct SpeakerMerge {
    std::vector<RawEmbedding> mergedRaw;
    float mergedDuration;
    std::optional<std::vector<float>> newMainEmbedding;
  };

  // The magnitude every check below requires.
  static constexpr float minimumMagnitude = 0.1f;
  // The history capacity of a speaker.
  static constexpr int64_t historyCapacity = 50;

  // In [0, 2] (0 same direction, 1 orthogonal, 2 opposite); NaN for NaN
  // input; +infinity when either is empty, their lengths differ or either has
  // no magnitude. Vectors whose squared norms both lie within 0.001 of 1 are
  // compared by their plain dot product.
  static float cosineDistance(const std::vector<float>& a, const std::vector<float>& b);
  // False for an empty embedding, one whose magnitude is not above
  // minMagnitude (NaN included) and one holding an infinity.
  static bool validateEmbedding(const std::vector<float>& embedding, float minMagnitude);
  // A distance below 0.2 is assigned whatever the duration.
  static AssignmentDecision shouldAssignSpeaker(float distance, float duration, const AssignmentConfig& config);
  // The first of the closest candidates; (none, +infinity) when none is usable.
  static ClosestSpeaker findClosestSpeaker(const std::vector<float>& embedding, const std::vector<Speaker>& candidates);
  static SpeakerCreationResult validateSpeakerCreation(const std::string& id, const std::optional<std::string>& name,
                                                       float duration, const std::vector<float>& embedding,
                                                       const AssignmentConfig& config);
  static std::optional<Speaker> createSpeaker(const std::string& id, const std::optional<std::string>& name,
                                              float duration, const std::vector<float>& embedding,
                                              const AssignmentConfig& config);
  // normalise(alpha × normalise(current) + (1 − alpha) × normalise(new)).
  static std::optional<std::vector<float>> updateEmbedding(const std::vector<float>& current,
                                                           const std::vector<float>& newEmbedding, float alpha);
  // Appends the normalised sample, first dropping the entry at index 0 when
  // maxCapacity or more are held; shouldRecalculate from 3 entries on.
  static std::optional<RawEmbeddingAddition> addRawEmbedding(const std::vector<RawEmbedding>& list,
                                                             platform::UUID segmentId,
                                                             const std::vector<float>& embedding,
                                                             SpeakerDate timestamp, int64_t maxCapacity);
  static RawEmbeddingRemoval removeRawEmbedding(const std::vector<RawEmbedding>& list, platform::UUID segmentId);
  static std::optional<SpeakerUpdateResult> updateSpeakerWithSegment(
      const std::vector<float>& currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
      float currentDuration, float segmentDuration, const std::vector<float>& segmentEmbedding,
      platform::UUID segmentId, float alpha, float minSegmentDuration);
  // Both histories joined; more than maxCapacity keeps the newest, newest first.
  static SpeakerMerge mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw, float speaker1Duration,
                                    const std::vector<RawEmbedding>& speaker2Raw, float speaker2Duration,
                                    int64_t maxCapacity);
  // The normalised mean of the embeddings as long as the first; nothing for
  // an empty list or an empty first embedding.
  static std::optional<std::vector<float>> averageEmbeddings(const std::vector<std::vector<float>>& embeddings);
};

}  // namespace tessaro
