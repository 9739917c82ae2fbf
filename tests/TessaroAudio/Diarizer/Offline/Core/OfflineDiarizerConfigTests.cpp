/*
 * Checks the offline diarizer's configuration record and its error type. The default record must
 * equal the record built from the community presets, with zero-vote re-embedding disabled, no
 * export and chunk embeddings hidden, and it must pass validation. The flat form must fill its
 * named fields and leave the rest at their defaults. withSpeakers must return copies in which an
 * exact count clears both bounds and a bound clears the count. Sample counts must clamp rather
 * than overflow. A table of single-change cases, each applied to a fresh default record, pins the
 * error kind and exact message of every validation rule and shows that only the first failing rule
 * is reported.
 */
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tessaro {
namespace {

using Kind = OfflineDiarizationError::Kind;
// Non-finite values used to probe fields that must be finite: NaN fails every comparison, so each
// range rule has to reject it explicitly.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The error validate() throws, or nothing when the record passes.
std::optional<OfflineDiarizationError> validationError(const OfflineDiarizerConfig& config) {
  // Only OfflineDiarizationError is caught here, so any other exception escapes and fails the
  // calling test instead of reading as a pass.
  try {
    config.validate();
  } catch (const OfflineDiarizationError& error) {
    return error;
  }
  return std::nullopt;
}

// With the default 16 kHz rate (the rate the overflow messages below report), a 10 s window gives
// 160000 samples, and a 32000-sample step means the default step is 0.2 of the window.
TEST(OfflineDiarizerConfigTest, DefaultIsTheSevenPresetsAndPasses) {
  const OfflineDiarizerConfig& config = OfflineDiarizerConfig::defaultConfig;
  EXPECT_EQ(config, OfflineDiarizerConfig(OfflineDiarizerConfig::Segmentation::community,
                                          OfflineDiarizerConfig::Embedding::community,
                                          OfflineDiarizerConfig::Clustering::community,
                                          OfflineDiarizerConfig::VBx::community,
                                          OfflineDiarizerConfig::PostProcessing::community,
                                          OfflineDiarizerConfig::ZeroVoteReembed::disabled,
                                          OfflineDiarizerConfig::Export::none, false));
  EXPECT_FALSE(validationError(config).has_value());
  EXPECT_EQ(config.segmentation.windowDurationSeconds, 10.0);
  EXPECT_EQ(config.clustering.threshold, 0.6);
  EXPECT_EQ(config.vbx.convergenceTolerance, 1e-4);
  EXPECT_EQ(config.zeroVoteReembed.minDurationSeconds, 0.4);
  EXPECT_EQ(config.embedding.skipStrategy, OfflineDiarizerConfig::EmbeddingSkipStrategy::none());
  EXPECT_EQ(config.samplesPerWindow(), 160000);
  EXPECT_EQ(config.samplesPerStep(), 32000);
}

// Fields the flat form does not name keep their defaults: no speaker count or bounds, constrained
// assignment on, zero-vote re-embedding disabled and chunk embeddings hidden.
TEST(OfflineDiarizerConfigTest, FlatFormFillsItsFieldsAndFixesTheRest) {
  OfflineDiarizerConfig::Flat flat;
  flat.clusteringThreshold = 0.9;
  flat.Fa = 0.2;
  flat.windowDuration = 5;
  flat.sampleRate = 8000;
  flat.embeddingBatchSize = 4;
  flat.embeddingSkipStrategy = OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.9f);
  flat.maxVBxIterations = 7;
  flat.embeddingExportPath = "/tmp/out.json";
  OfflineDiarizerConfig config(flat);
  EXPECT_EQ(config.clusteringThreshold(), 0.9);
  EXPECT_EQ(config.Fa(), 0.2);
  EXPECT_EQ(config.segmentation.windowDurationSeconds, 5.0);
  EXPECT_EQ(config.segmentation.sampleRate, 8000);
  EXPECT_EQ(config.embedding.batchSize, 4);
  EXPECT_EQ(config.embedding.skipStrategy.maskSimilarityThreshold, 0.9f);
  EXPECT_EQ(config.vbx.maxIterations, 7);
  EXPECT_EQ(config.exportSettings.embeddingsPath, "/tmp/out.json");
  EXPECT_FALSE(config.clustering.numSpeakers || config.clustering.minSpeakers || config.clustering.maxSpeakers);
  EXPECT_TRUE(config.clustering.constrainedAssignment);
  EXPECT_EQ(config.zeroVoteReembed, OfflineDiarizerConfig::ZeroVoteReembed::disabled);
  EXPECT_FALSE(config.exposeChunkEmbeddings);

  // Both setters write straight into the nested sections, so the flat names and the nested fields
  // stay in step.
  config.setMinGapDuration(0.3);
  config.setSpeechOnsetThreshold(0.7f);
  EXPECT_EQ(config.postProcessing.minGapDurationSeconds, 0.3);
  EXPECT_EQ(config.segmentation.speechOnsetThreshold, 0.7f);
}

// Each withSpeakers call returns a new record. An exact count drops both bounds, and bounds drop
// the count. The constrainedAssignment=false set on the source survives both copies.
TEST(OfflineDiarizerConfigTest, SpeakerCountCopies) {
  OfflineDiarizerConfig config;
  config.clustering.constrainedAssignment = false;
  const OfflineDiarizerConfig bounded = config.withSpeakers(std::optional<int64_t>(2), std::optional<int64_t>(5));
  const OfflineDiarizerConfig exact = bounded.withSpeakers(3);
  EXPECT_EQ(exact.clustering.numSpeakers, 3);
  EXPECT_FALSE(exact.clustering.minSpeakers.has_value());
  EXPECT_FALSE(exact.clustering.maxSpeakers.has_value());
  const OfflineDiarizerConfig reopened = exact.withSpeakers(std::optional<int64_t>(2), std::nullopt);
  EXPECT_EQ(reopened.clustering.minSpeakers, 2);
  EXPECT_FALSE(reopened.clustering.maxSpeakers.has_value());
  EXPECT_FALSE(reopened.clustering.numSpeakers.has_value());
  EXPECT_FALSE(reopened.clustering.constrainedAssignment);
}

// samplesPerStep never goes below 1: a 1e-9 ratio of 160000 samples would otherwise round to 0. A
// 2.99999 s window at 1 Hz gives 2 samples, so the count is truncated, not rounded. A NaN window
// gives 0 samples, but the step still stays at 1.
TEST(OfflineDiarizerConfigTest, SampleCounts) {
  OfflineDiarizerConfig config;
  config.segmentation.stepRatio = 1e-9;
  EXPECT_EQ(config.samplesPerStep(), 1);
  config.segmentation.windowDurationSeconds = 2.99999;
  config.segmentation.sampleRate = 1;
  EXPECT_EQ(config.samplesPerWindow(), 2);
  // A record that skipped validation clamps instead of overflowing.
  config.segmentation.windowDurationSeconds = kInf;
  EXPECT_EQ(config.samplesPerWindow(), std::numeric_limits<int64_t>::max());
  config.segmentation.windowDurationSeconds = kNaN;
  EXPECT_EQ(config.samplesPerWindow(), 0);
  EXPECT_EQ(config.samplesPerStep(), 1);
}

// One case: a change made to a fresh default record and the error kind and message it must
// produce, or no error at all.
struct RuleCase {
  const char* name;
  std::function<void(OfflineDiarizerConfig&)> change;
  std::optional<Kind> kind;  // absent: the record passes
  const char* description;
};

// The cases test both sides of each boundary: threshold 2 passes but 0 and 2.5 fail, batch 32
// passes but 33 fails, onset 1 passes but 1.1 fails. The Fb-zero message shows the default warm
// start Fa=0.07, Fb=0.8. An offset of 0.6 failing means the default onset is below 0.6. A window
// of 1e15 s times 16000 is 1.6e19 samples, past the int64 maximum of about 9.2e18, while 1e14 s
// gives 1.6e18 and fits.
TEST(OfflineDiarizerConfigTest, ValidationRulesInOrder) {
  using C = OfflineDiarizerConfig;
  const std::vector<RuleCase> cases = {
      {"threshold 2 passes", [](C& c) { c.clustering.threshold = 2.0; }, std::nullopt, ""},
      {"threshold 0", [](C& c) { c.clustering.threshold = 0.0; }, Kind::invalidConfiguration,
       "Invalid configuration: clustering.threshold must be within (0, 2], got 0.0"},
      {"threshold 2.5", [](C& c) { c.clustering.threshold = 2.5; }, Kind::invalidConfiguration,
       "Invalid configuration: clustering.threshold must be within (0, 2], got 2.5"},
      {"threshold nan", [](C& c) { c.clustering.threshold = kNaN; }, Kind::invalidConfiguration,
       "Invalid configuration: clustering.threshold must be within (0, 2], got nan"},
      {"Fb zero", [](C& c) { c.clustering.warmStartFb = 0; }, Kind::invalidConfiguration,
       "Invalid configuration: clustering warm-start Fa/Fb must be positive (Fa=0.07, Fb=0.0)"},
      {"Fa nan", [](C& c) { c.clustering.warmStartFa = kNaN; }, Kind::invalidConfiguration,
       "Invalid configuration: clustering warm-start Fa/Fb must be positive (Fa=nan, Fb=0.8)"},
      {"window zero", [](C& c) { c.segmentation.windowDurationSeconds = 0; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.windowDurationSeconds must be positive, got 0.0"},
      {"sample rate zero", [](C& c) { c.segmentation.sampleRate = 0; }, Kind::invalidConfiguration,
       "Invalid configuration: sampleRate must be positive"},
      {"step ratio above 1", [](C& c) { c.segmentation.stepRatio = 1.5; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.stepRatio must be within (0, 1], got 1.5"},
      {"step ratio 0", [](C& c) { c.segmentation.stepRatio = 0; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.stepRatio must be within (0, 1], got 0.0"},
      {"batch 0", [](C& c) { c.embedding.batchSize = 0; }, Kind::invalidBatchSize,
       "Invalid batch size: embeddingBatchSize must be > 0"},
      {"batch 33", [](C& c) { c.embedding.batchSize = 33; }, Kind::invalidBatchSize,
       "Invalid batch size: embeddingBatchSize must be <= 32 to fit PLDA batch limits"},
      {"batch 32 passes", [](C& c) { c.embedding.batchSize = 32; }, std::nullopt, ""},
      {"iterations 0", [](C& c) { c.vbx.maxIterations = 0; }, Kind::invalidConfiguration,
       "Invalid configuration: maxVBxIterations must be > 0, got 0"},
      {"tolerance nan", [](C& c) { c.vbx.convergenceTolerance = kNaN; }, Kind::invalidConfiguration,
       "Invalid configuration: convergenceTolerance must be positive"},
      {"min segment negative", [](C& c) { c.embedding.minSegmentDurationSeconds = -1; }, Kind::invalidConfiguration,
       "Invalid configuration: embedding.minSegmentDuration must be >= 0"},
      {"min gap negative", [](C& c) { c.postProcessing.minGapDurationSeconds = -0.1; }, Kind::invalidConfiguration,
       "Invalid configuration: minGapDuration must be >= 0"},
      {"reembed negative", [](C& c) { c.zeroVoteReembed.minDurationSeconds = -1e-5; }, Kind::invalidConfiguration,
       "Invalid configuration: zeroVoteReembed.minDurationSeconds must be >= 0, got -1e-05"},
      {"duration on negative", [](C& c) { c.segmentation.minDurationOn = -1; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.minDurationOn must be >= 0"},
      {"duration off nan", [](C& c) { c.segmentation.minDurationOff = kNaN; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.minDurationOff must be >= 0"},
      {"onset 1 passes", [](C& c) { c.segmentation.speechOnsetThreshold = 1.0f; }, std::nullopt, ""},
      {"onset 1.1", [](C& c) { c.segmentation.speechOnsetThreshold = 1.1f; }, Kind::invalidConfiguration,
       "Invalid configuration: speechOnsetThreshold must be within [0, 1], got 1.1"},
      {"offset above onset", [](C& c) { c.segmentation.speechOffsetThreshold = 0.6f; }, Kind::invalidConfiguration,
       "Invalid configuration: speechOffsetThreshold must be within [0, speechOnsetThreshold], got 0.6"},
      {"rules 1 and 16: only 1",
       [](C& c) {
         // Both the first rule (threshold) and the offset rule are broken here. Only the threshold
         // message is expected, so validation stops at the first rule that fails.
         c.clustering.threshold = 3;
         c.segmentation.speechOffsetThreshold = 0.9f;
       },
       Kind::invalidConfiguration, "Invalid configuration: clustering.threshold must be within (0, 2], got 3.0"},
      {"infinite window", [](C& c) { c.segmentation.windowDurationSeconds = kInf; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.windowDurationSeconds (inf) times sampleRate (16000) must give a "
       "sample count that fits 64 bits"},
      {"window past 64 bits", [](C& c) { c.segmentation.windowDurationSeconds = 1e15; }, Kind::invalidConfiguration,
       "Invalid configuration: segmentation.windowDurationSeconds (1e+15) times sampleRate (16000) must give a "
       "sample count that fits 64 bits"},
      {"large window that fits", [](C& c) { c.segmentation.windowDurationSeconds = 1e14; }, std::nullopt, ""},
  };
  for (const RuleCase& rule : cases) {
    // A fresh default record for each case, so one case's change never leaks into the next.
    OfflineDiarizerConfig config;
    rule.change(config);
    const auto error = validationError(config);
    if (!rule.kind) {
      // If a passing case throws anyway, its message is printed next to the case name.
      EXPECT_FALSE(error.has_value()) << rule.name << ": " << (error ? error->what() : "");
      continue;
    }
    // ASSERT returns from the whole test body, so the first case that fails to throw ends the run
    // of cases.
    ASSERT_TRUE(error.has_value()) << rule.name;
    EXPECT_EQ(error->kind(), *rule.kind) << rule.name;
    // The message is compared exactly, so number formatting such as 0.0, nan, 1e-05 and 1e+15 is
    // part of what is checked.
    EXPECT_STREQ(error->what(), rule.description) << rule.name;
  }
}

// Each factory prefixes its argument with a fixed phrase in what(), while exportFailed's text()
// returns only the bare argument.
TEST(OfflineDiarizationErrorTest, Descriptions) {
  EXPECT_STREQ(OfflineDiarizationError::noSpeechDetected().what(), "No speech detected in audio");
  EXPECT_STREQ(OfflineDiarizationError::processingFailed("x").what(), "Processing failed: x");
  EXPECT_STREQ(OfflineDiarizationError::modelNotLoaded("seg").what(), "Model not loaded: seg");
  EXPECT_STREQ(OfflineDiarizationError::exportFailed("disk").what(), "Failed to export data: disk");
  EXPECT_EQ(OfflineDiarizationError::exportFailed("disk").text(), "disk");
}

}  // namespace
}  // namespace tessaro
