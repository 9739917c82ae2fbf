// The energy gate's two settings: exact parsing of the whole value, the
// interval a threshold must lie in, and hangovers below 1 turned back to 2.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualEnergyGate.h"

#include <gtest/gtest.h>

using namespace tessaro;
using Gate = NemotronMultilingualEnergyGate;

namespace {

// A threshold is accepted only when the whole string reads as a number strictly between 0 and 1. A
// leading plus and an exponent are taken. Surrounding spaces, a decimal comma, nan, inf, 0 and 1
// all give 0.0, the same as an unset variable.
TEST(NemotronMultilingualEnergyGateTest, AThresholdIsAWholeNumberStrictlyBetweenZeroAndOne) {
  const std::pair<std::optional<std::string>, float> rows[] = {
      {std::nullopt, 0.0f}, {"0", 0.0f},     {"1", 0.0f},     {"1.5", 0.0f},  {"-0.1", 0.0f}, {"loud", 0.0f},
      {"", 0.0f},           {" 0.01", 0.0f}, {"0.01 ", 0.0f}, {"0,01", 0.0f}, {"nan", 0.0f},  {"inf", 0.0f},
      {"0.01", 0.01f},      {"+0.5", 0.5f},  {"1e-3", 0.001f}, {"0.999", 0.999f},
  };
  for (const auto& [value, threshold] : rows) EXPECT_EQ(Gate::parseRmsThreshold(value), threshold) << value.value_or("(unset)");
}

// A hangover must be a decimal integer of at least 1, with at most one leading plus. Anything else
// gives 2, including 0, negatives, spaces, a decimal point, a bare sign and a value past the
// 64-bit range.
TEST(NemotronMultilingualEnergyGateTest, AHangoverIsAWholeIntegerOfAtLeastOne) {
  const std::pair<std::optional<std::string>, std::int64_t> rows[] = {
      {std::nullopt, 2}, {"0", 2},  {"-3", 2}, {"two", 2}, {"+", 2},  {"-", 2},   {"", 2},
      {" 4", 2},         {"4 ", 2}, {"4.0", 2}, {"+-4", 2}, {"99999999999999999999", 2},
      {"+4", 4},         {"1", 1},  {"12", 12},
  };
  for (const auto& [value, chunks] : rows) EXPECT_EQ(Gate::parseHangoverChunks(value), chunks) << value.value_or("(unset)");
}

// read takes both settings from their named variables; an empty environment gives threshold 0 and
// hangover 2.
TEST(NemotronMultilingualEnergyGateTest, ReadsBothFromAnEnvironment) {
  const platform::MapEnvironment environment(
      {{"TESSAROAUDIO_VAD_RMS_THRESHOLD", "0.02"}, {"TESSAROAUDIO_VAD_HANGOVER_CHUNKS", "3"}});
  EXPECT_EQ(Gate::read(environment), (Gate{0.02f, 3}));
  EXPECT_EQ(Gate::read(platform::MapEnvironment()), (Gate{0.0f, 2}));
}

}  // namespace
