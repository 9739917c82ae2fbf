/*
 * Checks the indicator catalogue: exact raw-string naming of kinds, each design's metadata row,
 * the frame sequence for each mode, derived values at their edges and the wave colours. The checks
 * go through free functions over IndicatorKind: metadata, sequence, displayName, isSprite and
 * interpolation.
 */
#include "app/Overlays/IndicatorCatalogue.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(IndicatorCatalogueTest, RawStringsNameKindsExactly) {
  // Matching is case-sensitive and exact; a different case or an empty string names no kind.
  EXPECT_EQ(fromRawValue<IndicatorKind>("copperPan"), IndicatorKind::copperPan);
  EXPECT_EQ(fromRawValue<IndicatorKind>("CopperPan"), std::nullopt);
  EXPECT_EQ(fromRawValue<IndicatorKind>("copperpan"), std::nullopt);
  EXPECT_EQ(fromRawValue<IndicatorKind>(""), std::nullopt);
  // Each kind's raw value names that kind again.
  for (auto kind : allCases<IndicatorKind>()) EXPECT_EQ(fromRawValue<IndicatorKind>(rawValue(kind)), kind);
}

TEST(IndicatorCatalogueTest, EveryDesignIsOfferedAndNoneIsLegacy) {
  // The public list holds every kind, in the same order.
  EXPECT_EQ(publicKinds(), allCases<IndicatorKind>());
  for (auto kind : allCases<IndicatorKind>()) EXPECT_FALSE(isLegacy(kind)) << rawValue(kind);
}

// One expected catalogue entry per design.
struct DesignRow {
  IndicatorKind kind;
  const char* name;
  IndicatorRendering rendering;
  const char* folder;  // nullptr: none
  const char* symbol;
  double renderedAspect;
  double transcribingCycle;  // seconds; 0 without a sequence
  ImageInterpolation interpolation;
};

// The transcribing cycle is frame count over rate, e.g. the revolver's 40 frames at 24 fps take
// 40/24 ≈ 1.67 s and the pan's 36 at 24 take 1.5 s; the smooth sprites' aspect comes from their
// viewports, 128/104 and 121/102.
TEST(IndicatorCatalogueTest, CatalogueTable) {
  const DesignRow rows[] = {
      {IndicatorKind::whiteWave, "White Wave", IndicatorRendering::proceduralWave, nullptr, "waveform", 4.2, 0,
       ImageInterpolation::none},
      {IndicatorKind::retroFox, "Retro Fox", IndicatorRendering::pixelSprite, "RetroFox", "pawprint.fill", 1.0, 0.8,
       ImageInterpolation::none},
      {IndicatorKind::retroDog, "Retro Dog", IndicatorRendering::pixelSprite, "RetroDog", "pawprint.circle.fill", 1.0,
       0.8, ImageInterpolation::none},
      {IndicatorKind::realRevolver, "Real Revolver", IndicatorRendering::smoothSprite, "RealRevolver", "scope",
       128.0 / 104.0, 40.0 / 24.0, ImageInterpolation::high},
      {IndicatorKind::pianoKeys, "Piano Keys", IndicatorRendering::pixelSprite, "PianoKeys", "pianokeys", 1.0, 0.8,
       ImageInterpolation::none},
      {IndicatorKind::copperPan, "Copper Pan", IndicatorRendering::smoothSprite, "CopperPan", "frying.pan.fill",
       121.0 / 102.0, 1.5, ImageInterpolation::high},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto& design = metadata(row.kind);
    EXPECT_EQ(displayName(row.kind), row.name);
    EXPECT_EQ(design.rendering, row.rendering);
    // Interpolation follows the rendering alone: smooth sprites draw with high interpolation,
    // pixel sprites and the wave with none.
    EXPECT_EQ(interpolation(design.rendering), row.interpolation);
    EXPECT_EQ(design.resourceFolder, row.folder ? std::optional<std::string>(row.folder) : std::nullopt);
    EXPECT_EQ(design.fallbackSymbol, row.symbol);
    EXPECT_DOUBLE_EQ(design.renderedAspectRatio(), row.renderedAspect);
    // A kind counts as a sprite exactly when it has a resource folder.
    EXPECT_EQ(isSprite(row.kind), row.folder != nullptr);
    const auto transcribing = sequence(row.kind, HUDMode::processing);
    EXPECT_DOUBLE_EQ(transcribing ? transcribing->cycleDuration() : 0, row.transcribingCycle);
  }
}

TEST(IndicatorCatalogueTest, SequencesFollowTheMode) {
  EXPECT_EQ(sequence(IndicatorKind::whiteWave, HUDMode::listening), std::nullopt);
  EXPECT_EQ(sequence(IndicatorKind::whiteWave, HUDMode::processing), std::nullopt);
  // A sequence reads {frame count, frames per second, playback}: the revolver's listening loop is
  // 30 frames at 15 fps, a 2 s cycle.
  EXPECT_EQ(sequence(IndicatorKind::realRevolver, HUDMode::listening),
            (IndicatorSequence{30, 15, IndicatorPlayback::loop}));
  EXPECT_EQ(sequence(IndicatorKind::realRevolver, HUDMode::processing),
            (IndicatorSequence{40, 24, IndicatorPlayback::onceThenHold}));
  EXPECT_EQ(sequence(IndicatorKind::copperPan, HUDMode::processing),
            (IndicatorSequence{36, 24, IndicatorPlayback::onceThenHold}));
  EXPECT_EQ(sequence(IndicatorKind::retroDog, HUDMode::listening), (IndicatorSequence{12, 8, IndicatorPlayback::loop}));
}

TEST(IndicatorCatalogueTest, DerivedValuesAtTheirEdges) {
  // A zero or negative rate gives a cycle of 0 rather than an infinite or negative one.
  EXPECT_EQ((IndicatorSequence{8, 0, IndicatorPlayback::loop}.cycleDuration()), 0);
  EXPECT_EQ((IndicatorSequence{8, -2, IndicatorPlayback::loop}.cycleDuration()), 0);
  IndicatorMetadata flat = metadata(IndicatorKind::realRevolver);
  // A viewport of zero height yields an aspect of 1.0 instead of dividing by zero.
  flat.spriteViewport = platform::Rect{0, 0, 128, 0};
  EXPECT_EQ(flat.renderedAspectRatio(), 1.0);
  // The revolver's own aspect ratio stays 1.0; only the rendered aspect follows its viewport.
  EXPECT_EQ(metadata(IndicatorKind::realRevolver).aspectRatio, 1.0);
}

TEST(IndicatorCatalogueTest, WaveColours) {
  EXPECT_EQ(waveHalo().red, 0.92);
  EXPECT_EQ(waveHalo().green, 0.95);
  EXPECT_EQ(waveHalo().blue, 1.0);
  EXPECT_EQ(waveHalo().alpha, 1.0);
  EXPECT_EQ(waveCore().red, 1.0);
  EXPECT_EQ(waveCore().blue, 1.0);
}

}  // namespace
}  // namespace tolvane
