// The eleven streaming presets: their table, exact raw values, and the
// recognizers they build (unloaded, with a plain configuration).

#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingModelVariant.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"

#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::StreamingModelVariants;
using V = StreamingModelVariant;
namespace ml = platform::ml;

namespace {

// Expected facts for one preset. At most one of eou, nemotron and unified is set; the offline
// preset sets none of them.
struct Row {
  V variant;
  std::string raw;
  std::string display;
  EngineFamily family;
  Repo repo;
  std::optional<StreamingChunkSize> eou;
  std::optional<NemotronChunkSize> nemotron;
  std::optional<std::pair<std::int64_t, std::int64_t>> unified;  // chunk, right
};

// Rows are listed in the order of allCases, which the first test depends on. The table is built
// once as a function-local static.
const std::vector<Row>& table() {
  using F = EngineFamily;
  static const std::vector<Row> rows{
      {V::parakeetEou160ms, "parakeet-eou-160ms", "Parakeet EOU 120M (160ms)", F::parakeetEou, Repo::parakeetEou160,
       StreamingChunkSize::ms160, {}, {}},
      {V::parakeetEou320ms, "parakeet-eou-320ms", "Parakeet EOU 120M (320ms)", F::parakeetEou, Repo::parakeetEou320,
       StreamingChunkSize::ms320, {}, {}},
      {V::parakeetEou1280ms, "parakeet-eou-1280ms", "Parakeet EOU 120M (1280ms)", F::parakeetEou,
       Repo::parakeetEou1280, StreamingChunkSize::ms1280, {}, {}},
      {V::nemotron2240ms, "nemotron-2240ms", "Nemotron 0.6B (2240ms)", F::nemotron, Repo::nemotronStreaming2240, {},
       NemotronChunkSize::ms2240, {}},
      {V::nemotron1120ms, "nemotron-1120ms", "Nemotron 0.6B (1120ms)", F::nemotron, Repo::nemotronStreaming1120, {},
       NemotronChunkSize::ms1120, {}},
      {V::nemotron560ms, "nemotron-560ms", "Nemotron 0.6B (560ms)", F::nemotron, Repo::nemotronStreaming560, {},
       NemotronChunkSize::ms560, {}},
      {V::parakeetUnified2080ms, "parakeet-unified-2080ms", "Parakeet Unified 0.6B (2080ms)", F::parakeetUnified,
       Repo::parakeetUnified, {}, {}, std::pair{13, 13}},
      {V::parakeetUnified1120ms, "parakeet-unified-1120ms", "Parakeet Unified 0.6B (1120ms)", F::parakeetUnified,
       Repo::parakeetUnified, {}, {}, std::pair{7, 7}},
      {V::parakeetUnified320ms, "parakeet-unified-320ms", "Parakeet Unified 0.6B (320ms)", F::parakeetUnified,
       Repo::parakeetUnified, {}, {}, std::pair{2, 2}},
      {V::parakeetUnified640ms, "parakeet-unified-640ms", "Parakeet Unified 0.6B (640ms)", F::parakeetUnified,
       Repo::parakeetUnified, {}, {}, std::pair{7, 1}},
      {V::parakeetUnifiedOffline15s, "parakeet-unified-offline-15s", "Parakeet Unified 0.6B (offline 15s batch)",
       F::parakeetUnified, Repo::parakeetUnified, {}, {}, {}},
  };
  return rows;
}

// For each preset, the test round-trips the raw value and checks family, repo and chunk sizes. It
// compares unifiedConfig with a default UnifiedConfig where only chunk and right frames are
// replaced, so the other fields must keep the defaults of 70 left frames and blank index 1024.
TEST(StreamingModelVariantTest, EveryPresetHasItsRowInCaseOrder) {
  ASSERT_EQ(allCases.size(), table().size());
  for (std::size_t i = 0; i < table().size(); ++i) {
    const Row& row = table()[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(allCases[i], row.variant);
    EXPECT_EQ(rawValue(row.variant), row.raw);
    EXPECT_EQ(fromRawValue(row.raw), row.variant);
    EXPECT_EQ(displayName(row.variant), row.display);
    EXPECT_EQ(engineFamily(row.variant), row.family);
    EXPECT_EQ(repo(row.variant), row.repo);
    EXPECT_EQ(eouChunkSize(row.variant), row.eou);
    EXPECT_EQ(nemotronChunkSize(row.variant), row.nemotron);
    const auto unified = unifiedConfig(row.variant);
    ASSERT_EQ(unified.has_value(), row.unified.has_value());
    if (unified) {
      UnifiedConfig expected;
      expected.chunkFrames = row.unified->first;
      expected.rightFrames = row.unified->second;
      EXPECT_EQ(*unified, expected);
      EXPECT_EQ(unified->leftFrames, 70);
      EXPECT_EQ(unified->blankIdx, 1024);
    }
  }
}

// fromRawValue accepts only exact strings: wrong case, a trailing space, family names and
// truncated names all give nullopt. Family raw values form a separate set, in which a family name
// maps to its family and a preset name does not.
TEST(StreamingModelVariantTest, RawValuesAreExact) {
  for (const char* raw : {"Parakeet-EOU-160ms", "PARAKEET-UNIFIED-2080MS", "parakeet-unified", "nemotron", "",
                          "nemotron-2240ms ", "parakeet-unified-offline"})
    EXPECT_EQ(fromRawValue(raw), std::nullopt) << raw;
  EXPECT_EQ(engineFamilyFromRawValue("parakeet-eou"), EngineFamily::parakeetEou);
  EXPECT_EQ(engineFamilyFromRawValue("nemotron"), EngineFamily::nemotron);
  EXPECT_EQ(engineFamilyFromRawValue("parakeet-unified"), EngineFamily::parakeetUnified);
  EXPECT_EQ(engineFamilyFromRawValue("Nemotron"), std::nullopt);
  EXPECT_EQ(engineFamilyFromRawValue("parakeet-unified-2080ms"), std::nullopt);
  // The raw value of each of the three families must parse back to that family.
  for (EngineFamily family : {EngineFamily::parakeetEou, EngineFamily::nemotron, EngineFamily::parakeetUnified})
    EXPECT_EQ(engineFamilyFromRawValue(rawValue(family)), family);
}

// With no configuration given, createManager must build each family's own recognizer type, with
// nothing loaded.
TEST(StreamingModelVariantTest, EveryPresetBuildsItsUnloadedRecognizer) {
  for (const Row& row : table()) {
    SCOPED_TRACE(row.raw);
    auto recognizer = createManager(row.variant, std::nullopt);
    ASSERT_TRUE(recognizer);
    // Nothing is loaded: recognition refuses until loadModels() (the
    // end-of-utterance recognizer's finish() gives an empty text instead).
    if (row.eou)
      EXPECT_EQ(recognizer->finish(), "");
    else
      EXPECT_THROW(recognizer->finish(), ASRError);
    // End-of-utterance recognizers default to all compute units, with low-precision GPU
    // accumulation off.
    if (row.eou) {
      auto* eou = dynamic_cast<StreamingEouAsrManager*>(recognizer.get());
      ASSERT_TRUE(eou);
      EXPECT_EQ(eou->chunkSize(), *row.eou);
      EXPECT_EQ(eou->configuration().computeUnits, ml::ComputeUnits::all);
      EXPECT_FALSE(eou->configuration().allowLowPrecisionAccumulationOnGPU);
    } else if (row.nemotron) {
      auto* nemotron = dynamic_cast<StreamingNemotronAsrManager*>(recognizer.get());
      ASSERT_TRUE(nemotron);
      // requestedChunkSize is compared with the optional, so it must hold exactly the preset's
      // chunk.
      EXPECT_EQ(nemotron->requestedChunkSize(), row.nemotron);
      EXPECT_EQ(nemotron->mlConfiguration().computeUnits, ml::ComputeUnits::all);
    } else if (row.unified) {
      auto* unified = dynamic_cast<StreamingUnifiedAsrManager*>(recognizer.get());
      ASSERT_TRUE(unified);
      // The streaming unified recognizer gets exactly the preset's config and an int8 encoder.
      EXPECT_EQ(unified->config(), *unifiedConfig(row.variant));
      EXPECT_EQ(unified->encoderPrecision(), UnifiedEncoderPrecision::int8);
      EXPECT_EQ(unified->mlConfiguration().computeUnits, ml::ComputeUnits::all);
      EXPECT_EQ(recognizer->displayName(), row.display);
    } else {
      // The offline preset has no unifiedConfig of its own, yet its recognizer is built with 13
      // chunk and 13 right frames.
      auto* offline = dynamic_cast<UnifiedAsrManager*>(recognizer.get());
      ASSERT_TRUE(offline);
      EXPECT_EQ(offline->config().chunkFrames, 13);
      EXPECT_EQ(offline->config().rightFrames, 13);
      EXPECT_EQ(offline->encoderPrecision(), UnifiedEncoderPrecision::int8);
      EXPECT_EQ(recognizer->displayName(), row.display);
    }
  }
}

// The preset's own display name says 320ms, while the recognizer it builds names a 630ms chunk.
// Both names are expected as they stand.
TEST(StreamingModelVariantTest, TheEou320msPresetBuildsARecognizerOfA630msChunk) {
  auto recognizer = createManager(V::parakeetEou320ms, std::nullopt);
  EXPECT_EQ(displayName(V::parakeetEou320ms), "Parakeet EOU 120M (320ms)");
  EXPECT_EQ(recognizer->displayName(), "Parakeet EOU 120M (630ms)");
}

// A given configuration replaces the default: cpuOnly must reach both the Nemotron recognizer and
// the offline unified one.
TEST(StreamingModelVariantTest, AGivenConfigurationReachesTheRecognizer) {
  ml::ModelConfiguration cpu;
  cpu.computeUnits = ml::ComputeUnits::cpuOnly;
  auto recognizer = createManager(V::nemotron560ms, cpu);
  EXPECT_EQ(dynamic_cast<StreamingNemotronAsrManager&>(*recognizer).mlConfiguration().computeUnits,
            ml::ComputeUnits::cpuOnly);
  auto offline = createManager(V::parakeetUnifiedOffline15s, cpu);
  EXPECT_EQ(dynamic_cast<UnifiedAsrManager&>(*offline).mlConfiguration().computeUnits, ml::ComputeUnits::cpuOnly);
}

}  // namespace
