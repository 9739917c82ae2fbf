#pragma once
// Settings of the chunked diarizer interface; durations in seconds.

#include <cstdint>

namespace tessaro {

struct DiarizerConfig {
  float clusteringThreshold = 0.7f;
  float minSpeechDuration = 1.0f;
  float minEmbeddingUpdateDuration = 2.0f;
  float minSilenceGap = 0.5f;
  // -1: no fixed count.
  int64_t numClusters = -1;
  float minActiveFramesCount = 10.0f;
  bool debugMode = false;
  float chunkDuration = 10.0f;
  float chunkOverlap = 0.0f;

  static const DiarizerConfig defaultConfig;

  bool operator==(const DiarizerConfig&) const = default;
};

inline const DiarizerConfig DiarizerConfig::defaultConfig{};

}  // namespace tessaro
