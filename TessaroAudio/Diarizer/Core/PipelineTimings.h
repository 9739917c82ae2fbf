#pragma once
// Seconds spent per stage of a diarization run, with its JSON form.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace tessaro {

struct PipelineTimings {
  // Computes both totals from the six stages, added left to right.
  PipelineTimings(double modelCompilationSeconds, double audioLoadingSeconds, double segmentationSeconds,
                  double embeddingExtractionSeconds, double speakerClusteringSeconds, double postProcessingSeconds);

  double modelCompilationSeconds;
  double audioLoadingSeconds;
  double segmentationSeconds;
  double embeddingExtractionSeconds;
  double speakerClusteringSeconds;
  double postProcessingSeconds;
  // segmentation + embedding extraction + clustering.
  double totalInferenceSeconds;
  // The six stages together.
  double totalProcessingSeconds;

  // Stage name to its share of totalProcessingSeconds in percent; empty when
  // the total is not above 0.
  std::map<std::string, double> stagePercentages() const;
  // The slowest stage; the earlier stage wins ties and NaN never wins.
  std::string bottleneckStage() const;

  // An object with the eight keys in field order.
  nlohmann::ordered_json toJSON() const;
  // Requires all eight keys as numbers and keeps the stored totals; throws
  // nlohmann::json's error when a key is missing or not a number.
  static PipelineTimings fromJSON(const nlohmann::ordered_json& json);

  bool operator==(const PipelineTimings&) const = default;

private:
  PipelineTimings() = default;
};

}  // namespace tessaro
