/*
 * Keeps a speaker's embedding history and its main embedding. Samples whose sum of squares is not
 * above the minimum are refused, and the history holds at most maxRawEmbeddings entries. Every
 * change to the history recomputes the main embedding as the normalised mean of the samples that
 * share the first sample's dimension. updateMainEmbedding records a sample and then blends it once
 * more into that mean with weight 1 − alpha. JSON round trips keep stored vectors as written.
 */
#include "TessaroAudio/Diarizer/Clustering/Speaker.h"

#include "TessaroAudio/Diarizer/Clustering/SpeakerJSON.h"
#include "TessaroAudio/Diarizer/Offline/Utils/VDSPOperations.h"

#include <algorithm>

namespace tessaro {

namespace {

// Samples this close to zero carry no direction worth keeping.
constexpr float minimumSumOfSquares = 0.01f;

// A NaN element makes the sum NaN, which the callers' negated comparison refuses.
float sumOfSquares(const std::vector<float>& values) {
  float sum = 0;
  for (float v : values) sum += v * v;
  return sum;
}

}  // namespace

// A missing id becomes a random UUID text and a missing name becomes the id. Both dates default to
// the same moment.
Speaker::Speaker(std::optional<std::string> id, std::optional<std::string> name,
                 const std::vector<float>& currentEmbedding, float duration, std::optional<SpeakerDate> createdAt,
                 std::optional<SpeakerDate> updatedAt, bool isPermanent)
    : currentEmbedding(VDSPOperations::l2Normalize(currentEmbedding)), duration(duration), isPermanent(isPermanent) {
  const SpeakerDate now = speakerDateNow();
  this->id = id ? std::move(*id) : platform::UUID::random().uuidString();
  this->name = name ? std::move(*name) : this->id;
  this->createdAt = createdAt.value_or(now);
  this->updatedAt = updatedAt.value_or(now);
}

void Speaker::updateMainEmbedding(float duration, const std::vector<float>& embedding, platform::UUID segmentId,
                                  float alpha) {
  // Written so that a NaN sum also refuses the sample.
  if (!(sumOfSquares(embedding) > minimumSumOfSquares)) return;
  const std::vector<float> normalized = VDSPOperations::l2Normalize(embedding);
  addRawEmbedding(RawEmbedding(segmentId, normalized, speakerDateNow()));
  // Blends only when the dimensions match; otherwise the mean computed by addRawEmbedding stands.
  // With alpha 0.9 the result is 0.9·current + 0.1·sample, normalised again.
  if (currentEmbedding.size() == normalized.size()) {
    std::vector<float> blended(normalized.size());
    for (std::size_t i = 0; i < blended.size(); ++i) {
      blended[i] = alpha * currentEmbedding[i] + (1 - alpha) * normalized[i];
    }
    currentEmbedding = VDSPOperations::l2Normalize(blended);
  }
  // Duration, update time and count advance even when the dimensions did not match.
  this->duration += duration;
  updatedAt = speakerDateNow();
  updateCount += 1;
}

void Speaker::addRawEmbedding(const RawEmbedding& sample) {
  if (!(sumOfSquares(sample.embedding) > minimumSumOfSquares)) return;
  // When the history is full, the first entry is dropped before the new one is appended, so the
  // count never exceeds maxRawEmbeddings.
  if (rawEmbeddings.size() >= maxRawEmbeddings) rawEmbeddings.erase(rawEmbeddings.begin());
  rawEmbeddings.push_back(sample);
  recalculateMainEmbedding();
}

void Speaker::recalculateMainEmbedding() {
  // Samples of another dimension than the first are skipped. Because the first always matches,
  // count is at least 1. An empty first sample leaves the main embedding untouched.
  if (rawEmbeddings.empty() || rawEmbeddings.front().embedding.empty()) return;
  const std::size_t dimension = rawEmbeddings.front().embedding.size();
  std::vector<float> sum(dimension, 0.0f);
  int64_t count = 0;
  for (const RawEmbedding& sample : rawEmbeddings) {
    if (sample.embedding.size() != dimension) continue;
    for (std::size_t i = 0; i < dimension; ++i) sum[i] += sample.embedding[i];
    ++count;
  }
  // The mean of [1,0] and [0,1] is [0.5,0.5], which normalises to about [0.707,0.707].
  for (float& value : sum) value /= static_cast<float>(count);
  currentEmbedding = VDSPOperations::l2Normalize(sum);
  updatedAt = speakerDateNow();
}

// Removes only the first sample with that segment id. When the history becomes empty,
// recalculateMainEmbedding leaves the main embedding as it was.
std::optional<RawEmbedding> Speaker::removeRawEmbedding(platform::UUID segmentId) {
  const auto found = std::find_if(rawEmbeddings.begin(), rawEmbeddings.end(),
                                  [&](const RawEmbedding& sample) { return sample.segmentId == segmentId; });
  if (found == rawEmbeddings.end()) return std::nullopt;
  RawEmbedding removed = *found;
  rawEmbeddings.erase(found);
  recalculateMainEmbedding();
  return removed;
}

void Speaker::mergeWith(const Speaker& other, std::optional<std::string> keepName) {
  std::vector<RawEmbedding> combined = rawEmbeddings;
  combined.insert(combined.end(), other.rawEmbeddings.begin(), other.rawEmbeddings.end());
  // Over the limit, samples are stable-sorted newest first and the oldest are cut. Under the
  // limit, this speaker's samples stay first, followed by the other's.
  if (combined.size() > maxRawEmbeddings) {
    std::stable_sort(combined.begin(), combined.end(),
                     [](const RawEmbedding& a, const RawEmbedding& b) { return a.timestamp > b.timestamp; });
    combined.erase(combined.begin() + maxRawEmbeddings, combined.end());
  }
  rawEmbeddings = std::move(combined);
  duration += other.duration;
  // Without keepName this speaker's own name is kept.
  if (keepName) name = std::move(*keepName);
  recalculateMainEmbedding();
  updatedAt = speakerDateNow();
  // The other speaker's id, creation date and permanence are not carried over.
  updateCount += other.updateCount;
}

nlohmann::ordered_json Speaker::toJSON() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id;
  json["name"] = name;
  json["currentEmbedding"] = currentEmbedding;
  json["duration"] = duration;
  json["createdAt"] = secondsSince1970(createdAt);
  json["updatedAt"] = secondsSince1970(updatedAt);
  json["updateCount"] = updateCount;
  nlohmann::ordered_json samples = nlohmann::ordered_json::array();
  for (const RawEmbedding& sample : rawEmbeddings) samples.push_back(sample.toJSON());
  json["rawEmbeddings"] = std::move(samples);
  json["isPermanent"] = isPermanent;
  return json;
}

Speaker Speaker::fromJSON(const nlohmann::ordered_json& json) {
  using namespace speakerjson;
  std::string id = requiredString(json, "id");
  std::string name = requiredString(json, "name");
  std::vector<float> embedding = requiredFloats(json, "currentEmbedding");
  const float duration = requiredFloat(json, "duration");
  const SpeakerDate createdAt = requiredDate(json, "createdAt");
  const SpeakerDate updatedAt = requiredDate(json, "updatedAt");
  const int64_t updateCount = requiredInteger(json, "updateCount");
  // rawEmbeddings must be an array. Each element goes through RawEmbedding::fromJSON, whose errors
  // propagate.
  const nlohmann::ordered_json& samples = requiredValue(json, "rawEmbeddings");
  if (!samples.is_array()) {
    throw nlohmann::ordered_json::type_error::create(302, "\"rawEmbeddings\" must be an array", &samples);
  }
  std::vector<RawEmbedding> rawEmbeddings;
  rawEmbeddings.reserve(samples.size());
  for (const auto& sample : samples) rawEmbeddings.push_back(RawEmbedding::fromJSON(sample));
  const bool isPermanent = requiredBool(json, "isPermanent");

  // Built with an empty embedding and the stored one assigned afterwards, so currentEmbedding is
  // neither renormalised nor recomputed from the samples.
  Speaker speaker(std::move(id), std::move(name), {}, duration, createdAt, updatedAt, isPermanent);
  speaker.currentEmbedding = std::move(embedding);
  speaker.updateCount = updateCount;
  speaker.rawEmbeddings = std::move(rawEmbeddings);
  return speaker;
}

}  // namespace tessaro
