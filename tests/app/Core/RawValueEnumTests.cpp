/*
 * Pins the raw strings, display labels and sizes of the HUD and indicator enums in the order
 * allCases yields them, and checks that fromRawValue accepts only exact spellings. Raw values are
 * the strings cases are stored as, so renaming or reordering a case breaks these lists. The two
 * helper templates turn each enum's cases into string vectors so whole lists compare in one
 * expectation.
 */
#include "app/Core/HUDCorner.h"
#include "app/Core/HUDDisplayMode.h"
#include "app/Core/HUDPlacement.h"
#include "app/Core/HUDSize.h"
#include "app/Core/IndicatorKind.h"
#include "app/Core/TranscriptTextSize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

template <class E>
std::vector<std::string> rawValues() {
  std::vector<std::string> raws;
  // Walks allCases in its order; the std::string copy lets the result compare against plain string
  // vectors.
  for (const E value : allCases<E>()) raws.emplace_back(rawValue(value));
  return raws;
}

template <class E>
std::vector<std::string> displayNames() {
  std::vector<std::string> names;
  for (const E value : allCases<E>()) names.emplace_back(displayName(value));
  return names;
}

TEST(RawValueEnumTest, CasesKeepTheirStoredStringsAndOrder) {
  EXPECT_EQ(rawValues<IndicatorKind>(),
            (std::vector<std::string>{"whiteWave", "retroFox", "retroDog", "realRevolver", "pianoKeys", "copperPan"}));
  EXPECT_EQ(rawValues<HUDSize>(), (std::vector<std::string>{"small", "standard", "large", "extraLarge"}));
  EXPECT_EQ(rawValues<TranscriptTextSize>(), (std::vector<std::string>{"small", "standard", "large", "extraLarge"}));
  EXPECT_EQ(rawValues<HUDDisplayMode>(), (std::vector<std::string>{"indicator", "liveTranscript"}));
  EXPECT_EQ(rawValues<HUDPlacement>(), (std::vector<std::string>{"bottomCenter", "corner"}));
  EXPECT_EQ(rawValues<HUDCorner>(), (std::vector<std::string>{"topLeft", "topRight", "bottomLeft", "bottomRight"}));
  // For IndicatorKind, id gives the same string as the raw value.
  EXPECT_EQ(id(IndicatorKind::pianoKeys), "pianoKeys");
}

TEST(RawValueEnumTest, LabelsAndSizes) {
  // HUDSize and TranscriptTextSize share one label list, while their numbers differ: indicator
  // heights against text point sizes, compared as exact doubles.
  const std::vector<std::string> sizeLabels = {"Small", "Standard", "Large", "Extra large"};
  EXPECT_EQ(displayNames<HUDSize>(), sizeLabels);
  EXPECT_EQ(displayNames<TranscriptTextSize>(), sizeLabels);
  EXPECT_EQ(displayNames<HUDDisplayMode>(), (std::vector<std::string>{"Indicator", "Live transcript"}));
  EXPECT_EQ(displayNames<HUDPlacement>(), (std::vector<std::string>{"Bottom center", "Screen corner"}));
  EXPECT_EQ(displayNames<HUDCorner>(), (std::vector<std::string>{"Top left", "Top right", "Bottom left", "Bottom right"}));

  std::vector<double> heights, points;
  for (const HUDSize size : allCases<HUDSize>()) heights.push_back(indicatorHeight(size));
  for (const TranscriptTextSize size : allCases<TranscriptTextSize>()) points.push_back(pointSize(size));
  EXPECT_EQ(heights, (std::vector<double>{27, 32, 38, 48}));
  EXPECT_EQ(points, (std::vector<double>{13, 16, 19, 23}));
}

TEST(RawValueEnumTest, ParsingMatchesExactly) {
  EXPECT_EQ(fromRawValue<HUDCorner>("bottomRight"), HUDCorner::bottomRight);
  EXPECT_EQ(fromRawValue<IndicatorKind>("copperPan"), IndicatorKind::copperPan);
  // Letter case, a leading or trailing space and the empty string all fail with an empty optional
  // instead of matching a nearby case.
  for (const char* other : {"BottomRight", "bottomright", " bottomRight", "bottomRight ", ""})
    EXPECT_FALSE(fromRawValue<HUDCorner>(other).has_value()) << '"' << other << '"';
  EXPECT_FALSE(fromRawValue<IndicatorKind>("WhiteWave").has_value());
}

}  // namespace
}  // namespace tolvane
