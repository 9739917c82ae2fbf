// The Sortformer settings: the three adjustments of make(), the presets the
// model catalogue reads, the derived values and compatibility.

#include "TessaroAudio/Diarizer/Sortformer/SortformerConfig.h"

#include <gtest/gtest.h>

using namespace tessaro;
using ModelNames::Sortformer::Variant;

// Each case edits default Parameters and checks the three fields make() may change. Left alone,
// they come out as chunk 6, cache 188 and period 31. A chunk of 0 or -5 becomes 1. Silence frames
// per speaker of 50 lift the cache to 204, and a requested cache of 10 becomes 16, so the cache
// has a floor tied to that field. A period of 100 is cut to 46, the queue of 40 plus one chunk of
// 6. A period of 2 is raised to one chunk, 6.
TEST(SortformerConfigTest, MakeAdjustsChunkCacheAndUpdatePeriod) {
  using Edit = void (*)(SortformerConfig::Parameters&);
  // Captureless lambdas, generic ones included, convert to the plain function pointer Edit, so all
  // cases fit in one array.
  const struct {
    Edit edit;
    int chunkLen, spkcacheLen, updatePeriod;
  } cases[] = {
      {[](auto& p) { p.chunkLen = 0; }, 1, 188, 31},
      {[](auto& p) { p.chunkLen = -5; }, 1, 188, 31},
      {[](auto& p) { p.spkcacheSilFramesPerSpk = 50; }, 6, 204, 31},
      {[](auto& p) { p.spkcacheLen = 10; }, 6, 16, 31},
      {[](auto& p) { p.spkcacheUpdatePeriod = 100; }, 6, 188, 46},
      {[](auto& p) { p.spkcacheUpdatePeriod = 2; }, 6, 188, 6},
      // The update period is first bounded by the queue plus one chunk, then
      // raised to one chunk: a chunk longer than the queue wins.
      {[](auto& p) {
         // Trace: the period 10 stays under the bound 0 + 50, then is raised to the chunk of 50.
         p.chunkLen = 50;
         p.fifoLen = 0;
         p.spkcacheUpdatePeriod = 10;
       },
       50, 188, 50},
  };
  // Each case starts from fresh default Parameters, so no edit carries over to the next case.
  for (const auto& c : cases) {
    SortformerConfig::Parameters parameters;
    c.edit(parameters);
    const SortformerConfig config = SortformerConfig::make(parameters);
    EXPECT_EQ(config.chunkLen, c.chunkLen);
    EXPECT_EQ(config.spkcacheLen, c.spkcacheLen);
    EXPECT_EQ(config.spkcacheUpdatePeriod, c.updatePeriod);
  }
}

// Each given value passes make() unchanged. The period 15 lies between the chunk 9 and the queue
// plus chunk, 21, and the cache 300 is kept as given.
TEST(SortformerConfigTest, MakeSetsTheGivenFieldsAndKeepsTheFixedOnes) {
  const SortformerConfig config = SortformerConfig::make({.modelVariant = Variant::efficientV2_1,
                                                          .precision = ModelNames::Sortformer::ModelPrecision::palettized,
                                                          .chunkLen = 9,
                                                          .chunkLeftContext = 2,
                                                          .chunkRightContext = 3,
                                                          .fifoLen = 12,
                                                          .spkcacheLen = 300,
                                                          .spkcacheUpdatePeriod = 15,
                                                          .silenceThreshold = 0.3f,
                                                          .spkcacheSilFramesPerSpk = 4,
                                                          .predScoreThreshold = 0.4f,
                                                          .scoresBoostLatest = 0.1f,
                                                          .strongBoostRate = 0.6f,
                                                          .weakBoostRate = 1.2f,
                                                          .minPosScoresRate = 0.7f,
                                                          .debugMode = true});
  EXPECT_EQ(config.modelVariant, Variant::efficientV2_1);
  EXPECT_EQ(config.precision, ModelNames::Sortformer::ModelPrecision::palettized);
  EXPECT_EQ(config.chunkLeftContext, 2);
  EXPECT_EQ(config.chunkRightContext, 3);
  EXPECT_EQ(config.fifoLen, 12);
  EXPECT_EQ(config.spkcacheLen, 300);
  EXPECT_EQ(config.spkcacheUpdatePeriod, 15);
  EXPECT_EQ(config.spkcacheSilFramesPerSpk, 4);
  EXPECT_FLOAT_EQ(config.silenceThreshold, 0.3f);
  EXPECT_FLOAT_EQ(config.predScoreThreshold, 0.4f);
  EXPECT_FLOAT_EQ(config.scoresBoostLatest, 0.1f);
  EXPECT_FLOAT_EQ(config.strongBoostRate, 0.6f);
  EXPECT_FLOAT_EQ(config.weakBoostRate, 1.2f);
  EXPECT_FLOAT_EQ(config.minPosScoresRate, 0.7f);
  EXPECT_TRUE(config.debugMode);
  // These fields are not set by the call and keep their fixed values.
  EXPECT_EQ(config.numSpeakers, 4);
  EXPECT_EQ(config.preEncoderDims, 512);
  EXPECT_EQ(config.subsamplingFactor, 8);
  EXPECT_EQ(config.sampleRate, 16000);
  EXPECT_EQ(config.melWindow, 400);
  EXPECT_EQ(config.melStride, 160);
  EXPECT_EQ(config.melFeatures, 128);
  EXPECT_EQ(config.maxIndex, 99999);
}

// Mel frames per chunk are (left 1 + chunk + right) × 8. The fast presets give (1 + 6 + 7) × 8 =
// 112 and the high-context ones (1 + 340 + 40) × 8 = 3048.
TEST(SortformerConfigTest, PresetsAndTheirDerivedValues) {
  const struct {
    Variant variant;
    int chunkLen, rightContext, fifoLen, updatePeriod;
    int64_t chunkMelFrames;
  } rows[] = {
      {Variant::fastV2, 6, 7, 40, 31, 112},          {Variant::fastV2_1, 6, 7, 40, 31, 112},
      {Variant::balancedV2, 6, 7, 188, 144, 112},    {Variant::balancedV2_1, 6, 7, 188, 144, 112},
      {Variant::highContextV2, 340, 40, 40, 340, 3048}, {Variant::highContextV2_1, 340, 40, 40, 340, 3048},
      {Variant::efficientV2_1, 25, 7, 40, 31, 264},
  };
  for (const auto& row : rows) {
    const SortformerConfig config = SortformerConfig::preset(row.variant);
    EXPECT_EQ(config.modelVariant, row.variant);
    EXPECT_EQ(config.precision, ModelNames::Sortformer::ModelPrecision::fp16);
    EXPECT_EQ(config.chunkLen, row.chunkLen);
    EXPECT_EQ(config.chunkLeftContext, 1);
    EXPECT_EQ(config.chunkRightContext, row.rightContext);
    EXPECT_EQ(config.fifoLen, row.fifoLen);
    EXPECT_EQ(config.spkcacheLen, 188);
    EXPECT_EQ(config.spkcacheUpdatePeriod, row.updatePeriod);
    EXPECT_EQ(config.chunkMelFrames(), row.chunkMelFrames);
    EXPECT_EQ(config.coreFrames(), 8 * row.chunkLen);
    // 8 mel frames of 160 samples at 16000 Hz last 0.08 s.
    EXPECT_FLOAT_EQ(config.frameDurationSeconds(), 0.08f);
    // The catalogue reads the same table.
    EXPECT_EQ(ModelNames::Sortformer::defaultConfiguration(row.variant), config);
    EXPECT_TRUE(ModelNames::Sortformer::isCompatible(row.variant, config));
    // Every preset is what make() gives for its own values.
    SortformerConfig::Parameters parameters;
    parameters.modelVariant = row.variant;
    parameters.chunkLen = row.chunkLen;
    parameters.chunkRightContext = row.rightContext;
    parameters.fifoLen = row.fifoLen;
    parameters.spkcacheUpdatePeriod = row.updatePeriod;
    // Every preset period already lies between one chunk and the queue plus chunk, e.g. 340
    // between 340 and 380, so make() leaves it and the whole config compares equal.
    const SortformerConfig made = SortformerConfig::make(parameters);
    EXPECT_EQ(made, config);
  }
  // The default's 6-frame chunk gives 6 × 8 = 48 core mel frames.
  EXPECT_EQ(SortformerConfig::defaultConfig(), SortformerConfig::preset(Variant::fastV2_1));
  EXPECT_EQ(SortformerConfig::defaultConfig().coreFrames(), 48);
}

// The fastV2 preset carries the same values as the fastV2_1 base and passes. balancedV2's queue of
// 188 and efficientV2_1's chunk of 25 do not.
TEST(SortformerConfigTest, CompatibilityLooksAtGeometryQueueAndCacheOnly) {
  const SortformerConfig base = SortformerConfig::defaultConfig();
  EXPECT_TRUE(base.isCompatible(SortformerConfig::preset(Variant::fastV2)));
  EXPECT_FALSE(base.isCompatible(SortformerConfig::preset(Variant::balancedV2)));
  EXPECT_FALSE(base.isCompatible(SortformerConfig::preset(Variant::efficientV2_1)));

  // Thresholds and precision take no part in the check.
  SortformerConfig thresholds = base;
  thresholds.silenceThreshold = 0.9f;
  thresholds.predScoreThreshold = 0.1f;
  thresholds.precision = ModelNames::Sortformer::ModelPrecision::palettized;
  EXPECT_TRUE(base.isCompatible(thresholds));

  // The same mel frames per chunk split differently between core and context.
  SortformerConfig shifted = base;
  // 7 + 6 equals 6 + 7, so the chunk still spans (1 + 13) × 8 = 112 mel frames.
  shifted.chunkLen = 7;
  shifted.chunkRightContext = 6;
  EXPECT_TRUE(base.isCompatible(shifted));

  SortformerConfig cache = base;
  // A single extra cache frame is enough to refuse.
  cache.spkcacheLen = 189;
  EXPECT_FALSE(base.isCompatible(cache));
}
