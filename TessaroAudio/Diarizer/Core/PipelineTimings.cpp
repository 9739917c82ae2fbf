/*
 * Implements the per-stage timing record. The constructor derives the two totals. stagePercentages
 * and bottleneckStage both walk the same fixed six-entry stage table, and toJSON and fromJSON
 * convert the record to and from an ordered JSON object. fromJSON builds through the private
 * default constructor and reads the totals from the JSON instead of recomputing them, so a round
 * trip keeps whatever totals were stored.
 */
#include "TessaroAudio/Diarizer/Core/PipelineTimings.h"

#include <array>
#include <utility>

namespace tessaro {

namespace {

using Json = nlohmann::ordered_json;

// The six stages in order; the order settles ties in bottleneckStage().
std::array<std::pair<const char*, double>, 6> stages(const PipelineTimings& t) {
  return {{{"Model Compilation", t.modelCompilationSeconds},
           {"Audio Loading", t.audioLoadingSeconds},
           {"Segmentation", t.segmentationSeconds},
           {"Embedding Extraction", t.embeddingExtractionSeconds},
           {"Speaker Clustering", t.speakerClusteringSeconds},
           {"Post Processing", t.postProcessingSeconds}}};
}

// Fetches a key that must exist and be numeric. at() throws when the key is missing, and a
// non-number raises type_error 302 naming the key, so a string such as "1.5" is rejected rather
// than converted.
double requiredNumber(const Json& json, const char* key) {
  const Json& value = json.at(key);
  if (!value.is_number()) {
    throw Json::type_error::create(302, std::string("\"") + key + "\" must be a number", &value);
  }
  return value.get<double>();
}

}  // namespace

// E.g. stages 2, 0.5, 1, 3, 0.25 and 0.25 give totalInferenceSeconds 1 + 3 + 0.25 = 4.25 and
// totalProcessingSeconds 7.
PipelineTimings::PipelineTimings(double modelCompilationSeconds, double audioLoadingSeconds, double segmentationSeconds,
                                 double embeddingExtractionSeconds, double speakerClusteringSeconds,
                                 double postProcessingSeconds)
    : modelCompilationSeconds(modelCompilationSeconds),
      audioLoadingSeconds(audioLoadingSeconds),
      segmentationSeconds(segmentationSeconds),
      embeddingExtractionSeconds(embeddingExtractionSeconds),
      speakerClusteringSeconds(speakerClusteringSeconds),
      postProcessingSeconds(postProcessingSeconds),
      totalInferenceSeconds((segmentationSeconds + embeddingExtractionSeconds) + speakerClusteringSeconds),
      totalProcessingSeconds(((((modelCompilationSeconds + audioLoadingSeconds) + segmentationSeconds) +
                               embeddingExtractionSeconds) +
                              speakerClusteringSeconds) +
                             postProcessingSeconds) {}

std::map<std::string, double> PipelineTimings::stagePercentages() const {
  std::map<std::string, double> percentages;
  // The negated comparison also rejects a NaN total, which a plain "<= 0" test would let through
  // to produce NaN shares.
  if (!(totalProcessingSeconds > 0)) return percentages;
  // With a total of 7 and Embedding Extraction at 3, that entry is about 42.86. The std::map
  // orders the names alphabetically, not in stage order.
  for (const auto& [name, seconds] : stages(*this)) percentages[name] = seconds / totalProcessingSeconds * 100;
  return percentages;
}

std::string PipelineTimings::bottleneckStage() const {
  const auto all = stages(*this);
  size_t best = 0;
  for (size_t i = 1; i < all.size(); ++i) {
    // Strict ">" means a later stage must be slower to take over, so on a tie the earlier stage
    // stays.
    if (all[i].second > all[best].second) best = i;
  }
  return all[best].first;
}

Json PipelineTimings::toJSON() const {
  // ordered_json keeps insertion order, which is why the assignments below fix the key order of
  // the output.
  Json json = Json::object();
  json["modelCompilationSeconds"] = modelCompilationSeconds;
  json["audioLoadingSeconds"] = audioLoadingSeconds;
  json["segmentationSeconds"] = segmentationSeconds;
  json["embeddingExtractionSeconds"] = embeddingExtractionSeconds;
  json["speakerClusteringSeconds"] = speakerClusteringSeconds;
  json["postProcessingSeconds"] = postProcessingSeconds;
  json["totalInferenceSeconds"] = totalInferenceSeconds;
  json["totalProcessingSeconds"] = totalProcessingSeconds;
  return json;
}

PipelineTimings PipelineTimings::fromJSON(const Json& json) {
  // The private default constructor leaves every double uninitialized. Each one is assigned below,
  // and a throw midway discards t.
  PipelineTimings t;
  t.modelCompilationSeconds = requiredNumber(json, "modelCompilationSeconds");
  t.audioLoadingSeconds = requiredNumber(json, "audioLoadingSeconds");
  t.segmentationSeconds = requiredNumber(json, "segmentationSeconds");
  t.embeddingExtractionSeconds = requiredNumber(json, "embeddingExtractionSeconds");
  t.speakerClusteringSeconds = requiredNumber(json, "speakerClusteringSeconds");
  t.postProcessingSeconds = requiredNumber(json, "postProcessingSeconds");
  t.totalInferenceSeconds = requiredNumber(json, "totalInferenceSeconds");
  t.totalProcessingSeconds = requiredNumber(json, "totalProcessingSeconds");
  return t;
}

}  // namespace tessaro
