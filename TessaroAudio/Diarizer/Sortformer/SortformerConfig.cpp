/*
 * Builds streaming Sortformer configurations from free parameters or per-variant presets and
 * derives chunk sizes from them. make copies the parameters but clamps chunk length, speaker cache
 * length and cache update period into workable ranges. preset reads a row from a table indexed by
 * the variant's numeric value and fixes fp16 precision and one frame of left context. isCompatible
 * compares only the sizes that shape the model's inputs.
 */
#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

#include <algorithm>
#include <array>

namespace tessaro {

namespace {

using ModelNames::Sortformer::Variant;

// One variant's chunk geometry, in encoder output frames.
struct PresetRow {
  int chunkLen;
  int chunkRightContext;
  int fifoLen;
  int spkcacheLen;
  int spkcacheUpdatePeriod;
};

// The chunk geometry each exported model was traced with, in the order of
// the variants. Every preset has one encoder frame of left context.
constexpr std::array<PresetRow, 7> presetTable{{
    {6, 7, 40, 188, 31},      // fastV2
    {6, 7, 40, 188, 31},      // fastV2_1
    {6, 7, 188, 188, 144},    // balancedV2
    {6, 7, 188, 188, 144},    // balancedV2_1
    {340, 40, 40, 188, 340},  // highContextV2
    {340, 40, 40, 188, 340},  // highContextV2_1
    {25, 7, 40, 188, 31},     // efficientV2_1
}};

}  // namespace

SortformerConfig SortformerConfig::make(const Parameters& p) {
  SortformerConfig config;
  config.modelVariant = p.modelVariant;
  config.precision = p.precision;
  // The chunk length is at least 1.
  config.chunkLen = std::max(p.chunkLen, 1);
  config.chunkLeftContext = p.chunkLeftContext;
  config.chunkRightContext = p.chunkRightContext;
  config.fifoLen = p.fifoLen;
  config.spkcacheSilFramesPerSpk = p.spkcacheSilFramesPerSpk;
  // The cache holds at least one more frame per speaker than the silence frames kept for it: 3
  // silence frames and 4 speakers need 16.
  config.spkcacheLen = std::max(p.spkcacheLen, (p.spkcacheSilFramesPerSpk + 1) * config.numSpeakers);
  // The period lies in [chunkLen, fifoLen + chunkLen]: with chunk 6, FIFO 40 and period 100 it
  // becomes 46. The outer max lets chunkLen win if the bounds cross.
  config.spkcacheUpdatePeriod =
      std::max(config.chunkLen, std::min(p.fifoLen + config.chunkLen, p.spkcacheUpdatePeriod));
  config.silenceThreshold = p.silenceThreshold;
  config.predScoreThreshold = p.predScoreThreshold;
  config.scoresBoostLatest = p.scoresBoostLatest;
  config.strongBoostRate = p.strongBoostRate;
  config.weakBoostRate = p.weakBoostRate;
  config.minPosScoresRate = p.minPosScoresRate;
  config.debugMode = p.debugMode;
  return config;
}

SortformerConfig SortformerConfig::preset(Variant variant) {
  // The variant is cast straight to an index, so the table rows must stay in the enum's order.
  const PresetRow& row = presetTable[static_cast<std::size_t>(variant)];
  SortformerConfig config;
  config.modelVariant = variant;
  config.precision = ModelNames::Sortformer::ModelPrecision::fp16;
  config.chunkLen = row.chunkLen;
  config.chunkLeftContext = 1;
  config.chunkRightContext = row.chunkRightContext;
  config.fifoLen = row.fifoLen;
  config.spkcacheLen = row.spkcacheLen;
  config.spkcacheUpdatePeriod = row.spkcacheUpdatePeriod;
  return config;
}

SortformerConfig SortformerConfig::defaultConfig() { return preset(Variant::fastV2_1); }

float SortformerConfig::frameDurationSeconds() const {
  return static_cast<float>(subsamplingFactor) * static_cast<float>(melStride) / static_cast<float>(sampleRate);
}

int64_t SortformerConfig::chunkMelFrames() const {
  // Left context, chunk and right context in mel frames: (6 + 1 + 7) × 8 = 112 with a subsampling
  // factor of 8.
  return (static_cast<int64_t>(chunkLen) + chunkLeftContext + chunkRightContext) * subsamplingFactor;
}

int64_t SortformerConfig::coreFrames() const { return static_cast<int64_t>(subsamplingFactor) * chunkLen; }

bool SortformerConfig::isCompatible(const SortformerConfig& other) const {
  // Two configurations with the same total chunk mel frames count as compatible even if they split
  // them differently between core and context.
  return chunkMelFrames() == other.chunkMelFrames() && fifoLen == other.fifoLen && spkcacheLen == other.spkcacheLen;
}

}  // namespace tessaro
