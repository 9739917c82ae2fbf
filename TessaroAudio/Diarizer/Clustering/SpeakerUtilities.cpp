/*
 * Implements the stateless speaker helpers. Cosine distance and the quality check in
 * validateEmbedding underlie the rest: creation, blending, history additions and segment updates
 * all refuse a failing sample with an absent result. updateSpeakerWithSegment chains the others:
 * it checks the duration and quality, normalises the sample, appends it to the capped history
 * through addRawEmbedding and blends it into the main embedding through updateEmbedding. Merges
 * join two histories, cap them and rebuild the main embedding through averageEmbeddings. The only
 * shared state is the function-local logger.
 */
#include "TessaroAudio/Diarizer/Clustering/SpeakerUtilities.h"

#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();
// A match this close is assigned whatever its duration.
constexpr float veryHighConfidenceDistance = 0.2f;
// Squared norms this close to 1 are taken as unit vectors.
constexpr float unitTolerance = 0.001f;

// Built on first use and shared by every call.
const AppLogger& logger() {
  static const AppLogger shared("SpeakerUtilities");
  return shared;
}

// Wraps the vector's storage for Eigen without copying, so the view is valid only while that
// vector lives unchanged.
Eigen::Map<const Eigen::VectorXf> view(const std::vector<float>& vector) {
  return {vector.data(), static_cast<Eigen::Index>(vector.size())};
}

}  // namespace

SpeakerCreationParams::SpeakerCreationParams(std::string id, std::optional<std::string> name, float duration,
                                             std::vector<float> embedding, SpeakerDate createdAt,
                                             SpeakerDate updatedAt)
    : id(std::move(id)), duration(duration), embedding(std::move(embedding)), createdAt(createdAt),
      updatedAt(updatedAt) {
  // Reads the member because the id parameter has already been moved into it; for id "3" and no
  // name the result is "Speaker 3".
  this->name = name ? std::move(*name) : "Speaker " + this->id;
}

float SpeakerUtilities::cosineDistance(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.empty() || a.size() != b.size()) {
    logger().error("Invalid embeddings: a.count=" + std::to_string(a.size()) + ", b.count=" + std::to_string(b.size()));
    return infinity;
  }
  const float dot = view(a).dot(view(b));
  const float sa = view(a).squaredNorm();
  const float sb = view(b).squaredNorm();
  // The negated test also refuses a NaN squared norm, which a plain sa <= 0 test would let
  // through.
  if (!(sa > 0 && sb > 0)) {
    logger().warning("Zero magnitude embedding detected");
    return infinity;
  }
  // Example: unit vectors with dot 0.6 give distance 0.4; (3,4) and (4,3) have squared norms 25,
  // so the similarity is 24 / (5 × 5) = 0.96 and the distance is 0.04.
  const float similarity = std::fabs(sa - 1) <= unitTolerance && std::fabs(sb - 1) <= unitTolerance
                               ? dot
                               : dot / (std::sqrt(sa) * std::sqrt(sb));
  // Rounding can push the similarity just past ±1; this test and the std::min below keep finite
  // results within [0, 2].
  if (similarity <= -1) return 2;
  // std::min keeps its first argument when the comparison fails, so NaN stays NaN.
  return 1 - std::min(similarity, 1.0f);
}

bool SpeakerUtilities::validateEmbedding(const std::vector<float>& embedding, float minMagnitude) {
  if (embedding.empty()) {
    logger().error("Empty embedding");
    return false;
  }
  const float magnitude = std::sqrt(view(embedding).squaredNorm());
  // Negated so that a NaN magnitude is refused here and logged as low magnitude; an infinite entry
  // gives an infinite magnitude, passes this test and is caught by the finite check below.
  if (!(minMagnitude < magnitude)) {
    logger().warning("Low magnitude embedding: " + floatText(magnitude));
    return false;
  }
  if (std::any_of(embedding.begin(), embedding.end(), [](float x) { return !std::isfinite(x); })) {
    logger().error("Embedding contains NaN or Inf");
    return false;
  }
  return true;
}

AssignmentDecision SpeakerUtilities::shouldAssignSpeaker(float distance, float duration,
                                                        const AssignmentConfig& config) {
  // Example: distance 0.15 with 0.1 s is assigned with confidence 0.85 and updated only if 0.1
  // reaches minSpeakerDuration; distance 0.5 needs both the assignment distance and
  // minSegmentDuration.
  const float confidence = 1 - distance;
  if (distance < veryHighConfidenceDistance) {
    return {true, duration >= config.minSpeakerDuration, confidence, "Very high confidence match"};
  }
  if (distance < config.maxDistanceForAssignment && duration >= config.minSegmentDuration) {
    return {true, duration >= config.minSpeakerDuration && distance <= config.maxDistanceForUpdate, confidence,
            "Sufficient confidence and duration"};
  }
  // Reached when the second test failed, so a distance that is close enough here means the segment
  // was too short.
  if (distance >= config.maxDistanceForAssignment) return {false, false, confidence, "Distance too far"};
  return {false, false, confidence, "Duration too short"};
}

SpeakerUtilities::ClosestSpeaker SpeakerUtilities::findClosestSpeaker(const std::vector<float>& embedding,
                                                                      const std::vector<Speaker>& candidates) {
  const Speaker* best = nullptr;
  float bestDistance = infinity;
  for (const Speaker& candidate : candidates) {
    const float distance = cosineDistance(embedding, candidate.currentEmbedding);
    // The strict comparison keeps the first of equal distances, and an infinite or NaN distance
    // never replaces the starting +infinity, so candidates with unusable embeddings are skipped.
    if (distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return {std::nullopt, infinity};
  return {*best, bestDistance};
}

SpeakerCreationResult SpeakerUtilities::validateSpeakerCreation(const std::string& id,
                                                                const std::optional<std::string>& name,
                                                                float duration, const std::vector<float>& embedding,
                                                                const AssignmentConfig& config) {
  // Negated so that a NaN duration fails as too short.
  if (!(config.minSpeakerDuration <= duration)) {
    return SpeakerCreationFailure{"Duration " + floatText(duration) + " < minimum " +
                                  floatText(config.minSpeakerDuration)};
  }
  if (!validateEmbedding(embedding, minimumMagnitude)) {
    return SpeakerCreationFailure{"Invalid embedding: failed quality checks"};
  }
  // One clock reading, so a new speaker's creation and update times are equal.
  const SpeakerDate now = speakerDateNow();
  return SpeakerCreationParams(id, name, duration, VDSPOperations::l2Normalize(embedding), now, now);
}

std::optional<Speaker> SpeakerUtilities::createSpeaker(const std::string& id, const std::optional<std::string>& name,
                                                       float duration, const std::vector<float>& embedding,
                                                       const AssignmentConfig& config) {
  const SpeakerCreationResult result = validateSpeakerCreation(id, name, duration, embedding, config);
  if (const auto* failure = std::get_if<SpeakerCreationFailure>(&result)) {
    logger().error("Failed to create speaker: " + failure->reason);
    return std::nullopt;
  }
  const auto& params = std::get<SpeakerCreationParams>(result);
  return Speaker(params.id, params.name, params.embedding, params.duration, params.createdAt, params.updatedAt);
}

std::optional<std::vector<float>> SpeakerUtilities::updateEmbedding(const std::vector<float>& current,
                                                                    const std::vector<float>& newEmbedding,
                                                                    float alpha) {
  // Only the new sample gets the quality check; the current embedding only has to be non-empty and
  // of the same length.
  if (current.empty() || newEmbedding.size() != current.size() ||
      !validateEmbedding(newEmbedding, minimumMagnitude)) {
    logger().error("Invalid embeddings for update");
    return std::nullopt;
  }
  const std::vector<float> c = VDSPOperations::l2Normalize(current);
  const std::vector<float> n = VDSPOperations::l2Normalize(newEmbedding);
  std::vector<float> blended(c.size());
  // Example with alpha 0.8: c = (1, 0) and n = (0, 1) blend to (0.8, 0.2), which normalises to
  // about (0.970, 0.243); alpha is the weight the old embedding keeps.
  for (std::size_t i = 0; i < c.size(); ++i) blended[i] = alpha * c[i] + (1 - alpha) * n[i];
  return VDSPOperations::l2Normalize(blended);
}

std::optional<SpeakerUtilities::RawEmbeddingAddition> SpeakerUtilities::addRawEmbedding(
    const std::vector<RawEmbedding>& list, platform::UUID segmentId, const std::vector<float>& embedding,
    SpeakerDate timestamp, int64_t maxCapacity) {
  if (!validateEmbedding(embedding, minimumMagnitude)) {
    logger().warning("Invalid embedding for segment " + segmentId.uuidString());
    return std::nullopt;
  }
  std::vector<RawEmbedding> updated = list;
  // Exactly one entry goes, even when the list is already over capacity.
  if (!updated.empty() && static_cast<int64_t>(updated.size()) >= maxCapacity) updated.erase(updated.begin());
  updated.emplace_back(segmentId, VDSPOperations::l2Normalize(embedding), timestamp);
  // Counts the entries after the append, so the third sample is the first to ask for a
  // recalculation.
  const bool shouldRecalculate = updated.size() >= 3;
  return RawEmbeddingAddition{std::move(updated), shouldRecalculate};
}

SpeakerUtilities::RawEmbeddingRemoval SpeakerUtilities::removeRawEmbedding(const std::vector<RawEmbedding>& list,
                                                                           platform::UUID segmentId) {
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const RawEmbedding& sample) { return sample.segmentId == segmentId; });
  // When the segment is absent, the list comes back unchanged, with nothing removed and no
  // recalculation.
  if (found == list.end()) return {list, std::nullopt, false};
  std::vector<RawEmbedding> rest = list;
  // Only the first sample with this segment id is removed; its index is taken in the original list
  // and applied to the copy.
  rest.erase(rest.begin() + (found - list.begin()));
  const bool shouldRecalculate = !rest.empty();
  return {std::move(rest), *found, shouldRecalculate};
}

std::optional<SpeakerUpdateResult> SpeakerUtilities::updateSpeakerWithSegment(
    const std::vector<float>& currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
    float currentDuration, float segmentDuration, const std::vector<float>& segmentEmbedding,
    platform::UUID segmentId, float alpha, float minSegmentDuration) {
  // Both refusals happen before the history or the embedding is touched.
  if (!(minSegmentDuration <= segmentDuration)) return std::nullopt;
  if (!validateEmbedding(segmentEmbedding, minimumMagnitude)) return std::nullopt;
  const std::vector<float> normalized = VDSPOperations::l2Normalize(segmentEmbedding);
  // Uses the fixed capacity of 50 and stamps the sample with the current time.
  auto addition = addRawEmbedding(currentRawEmbeddings, segmentId, normalized, speakerDateNow(), historyCapacity);
  if (!addition) return std::nullopt;
  const bool shouldRecalculate = addition->updated.size() >= 3;
  // The history and the duration are updated even when updateEmbedding refuses; in that case only
  // updatedMainEmbedding is absent.
  return SpeakerUpdateResult{updateEmbedding(currentMainEmbedding, normalized, alpha), std::move(addition->updated),
                             currentDuration + segmentDuration, shouldRecalculate};
}

SpeakerUtilities::SpeakerMerge SpeakerUtilities::mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw,
                                                               float speaker1Duration,
                                                               const std::vector<RawEmbedding>& speaker2Raw,
                                                               float speaker2Duration, int64_t maxCapacity) {
  std::vector<RawEmbedding> merged = speaker1Raw;
  merged.insert(merged.end(), speaker2Raw.begin(), speaker2Raw.end());
  // A negative capacity counts as zero, which empties a non-empty merged history.
  const auto capacity = static_cast<std::size_t>(std::max<int64_t>(maxCapacity, 0));
  if (merged.size() > capacity) {
    // Sorts only when over capacity; below it the order stays speaker1's samples then speaker2's.
    // The stable sort keeps equal timestamps in that order. For example, 30 plus 30 samples with
    // capacity 50 keep the 50 newest, newest first.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const RawEmbedding& a, const RawEmbedding& b) { return a.timestamp > b.timestamp; });
    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(capacity), merged.end());
  }
  std::vector<std::vector<float>> embeddings;
  embeddings.reserve(merged.size());
  for (const RawEmbedding& sample : merged) embeddings.push_back(sample.embedding);
  // The main embedding is rebuilt from the kept samples only, and is absent when nothing was kept.
  return {std::move(merged), speaker1Duration + speaker2Duration, averageEmbeddings(embeddings)};
}

std::optional<std::vector<float>> SpeakerUtilities::averageEmbeddings(
    const std::vector<std::vector<float>>& embeddings) {
  if (embeddings.empty() || embeddings.front().empty()) return std::nullopt;
  const std::size_t dimension = embeddings.front().size();
  std::vector<float> sum(dimension, 0.0f);
  int64_t count = 0;
  for (const auto& embedding : embeddings) {
    // Embeddings of another length are skipped, not failed; the first is always counted, so count
    // is at least 1.
    if (embedding.size() != dimension) continue;
    for (std::size_t i = 0; i < dimension; ++i) sum[i] += embedding[i];
    ++count;
  }
  // Example: (1, 0) and (0, 1) sum to (1, 1), divide to (0.5, 0.5) and normalise to about (0.707,
  // 0.707).
  for (float& value : sum) value /= static_cast<float>(count);
  return VDSPOperations::l2Normalize(sum);
}

}  // namespace tessaro
