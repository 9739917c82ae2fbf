#pragma once
// Settings of the streaming Sortformer diarizer. Lengths are in encoder
// frames unless named otherwise; one encoder frame is `subsamplingFactor` mel
// frames of `melStride` samples.

#include "TessaroAudio/ModelNames/SortformerModelNames.h"

#include <cstdint>
#include <optional>

namespace tessaro {

struct SortformerConfig {
  // What make() takes: the settings a caller may choose.
  struct Parameters {
    std::optional<ModelNames::Sortformer::Variant> modelVariant;
    ModelNames::Sortformer::ModelPrecision precision = ModelNames::Sortformer::ModelPrecision::fp16;
    int chunkLen = 6;
    int chunkLeftContext = 1;
    int chunkRightContext = 7;
    int fifoLen = 40;
    int spkcacheLen = 188;
    int spkcacheUpdatePeriod = 31;
    float silenceThreshold = 0.2f;
    int spkcacheSilFramesPerSpk = 3;
    float predScoreThreshold = 0.25f;
    float scoresBoostLatest = 0.05f;
    float strongBoostRate = 0.75f;
    float weakBoostRate = 1.5f;
    float minPosScoresRate = 0.5f;
    bool debugMode = false;
  };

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

  // The given settings with three adjustments that keep the streaming
  // geometry workable: chunkLen at least 1, a speaker cache that holds the
  // silence frames of every speaker plus one, and an update period between
  // one chunk and the queue plus one chunk.
  static SortformerConfig make(const Parameters& parameters);

  // The settings each model variant was exported with (fp16).
  static SortformerConfig preset(ModelNames::Sortformer::Variant variant);
  // The fastV2_1 preset.
  static SortformerConfig defaultConfig();

  // Seconds per encoder frame (0.08 with the defaults).
  float frameDurationSeconds() const;
  // Mel frames of one chunk with its context (112 with the defaults).
  int64_t chunkMelFrames() const;
  // Mel frames of one chunk without context (48 with the defaults).
  int64_t coreFrames() const;

  // True when both have the same chunk geometry, queue and cache lengths: a
  // model exported with one runs with the other.
  bool isCompatible(const SortformerConfig& other) const;

  bool operator==(const SortformerConfig&) const = default;
};

}  // namespace tessaro
