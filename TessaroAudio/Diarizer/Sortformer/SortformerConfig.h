#pragma once
// Settings of the streaming Sortformer diarizer. Lengths are in encoder
// frames unless named otherwise; one encoder frame is `subsamplingFactor` mel
// frames of `melStride` samples.

#include "TessaroAudio/ModelNames/SortformerModelNames.h"

#include <cstdint>
#include <optional>

namespace tessaro {

struct SortformerConfig {
  std::optional<ModelNames::Sortformer::Variant> modelVariant;
  ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
  int numSpeakers = 4;
  int preEncoderDims = 512;
  int subsamplingFactor = 8;
  int chunkLen = 6;
  int chunkLeftContext = 1;
  int chunkRightContext = 7;
  int fifoLen = 40;
  int spkcacheLen = 188;
  int spkcacheUpdatePeriod = 31;
  int spkcacheSilFramesPerSpk = 3;
  bool debugMode = false;
  int sampleRate = 16000;
  int melWindow = 400;   // samples
  int melStride = 160;   // samples
  int melFeatures = 128;
  float silenceThreshold = 0.2f;
  float predScoreThreshold = 0.25f;
  float scoresBoostLatest = 0.05f;
  float strongBoostRate = 0.75f;
  float weakBoostRate = 1.5f;
  float minPosScoresRate = 0.5f;
  int maxIndex = 99999;

  bool operator==(const SortformerConfig&) const = default;
};

}  // namespace tessaro
