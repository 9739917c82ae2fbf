/*
 * Tests Supertonic3VoiceStyle::load. It reads a JSON file holding style_ttl and style_dp tensors,
 * checks each declared dims against a fixed shape, and flattens the nested data row by row into
 * float vectors. A refusal message names either the failing component with both shapes, or the
 * file path with the decode reason.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using tolvane::test::errorText;

// A component of `rows` × `columns` values counting up from `first`, with `dims`.
nlohmann::json component(std::vector<int64_t> dims, int rows, int columns, float first) {
  // The plane is wrapped in one more array, so the data is nested three deep as
  // [1][rows][columns].
  nlohmann::json plane = nlohmann::json::array();
  for (int r = 0; r < rows; ++r) {
    nlohmann::json row = nlohmann::json::array();
    // Values count up in row-major order, so element r*columns + c holds first + r*columns + c.
    for (int c = 0; c < columns; ++c) row.push_back(first + static_cast<float>(r * columns + c));
    plane.push_back(row);
  }
  return {{"data", nlohmann::json::array({plane})}, {"dims", dims}, {"type", "float32"}};
}

class Supertonic3VoiceStyleTest : public testing::Test {
protected:
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path file = folder / name;
    std::ofstream(file) << text;
    return file;
  }
  fs::path writeStyle(const std::string& name, nlohmann::json ttl, nlohmann::json dp) {
    // The extra member shows that load ignores unknown keys.
    return write(name, nlohmann::json{{"style_ttl", ttl}, {"style_dp", dp}, {"extra", 1}}.dump());
  }
  tolvane::test::TemporaryFolder folder;
};

TEST_F(Supertonic3VoiceStyleTest, LoadsAndFlattensRowMajor) {
  const auto file = writeStyle("M1.json", component({1, 50, 256}, 50, 256, 0), component({1, 8, 16}, 8, 16, 0.5f));
  const auto style = Supertonic3VoiceStyle::load(file);
  // The name is taken from the file's stem.
  EXPECT_EQ(style.name, "M1");
  ASSERT_EQ(style.ttlValues.size(), 12800u);
  // Index 257 is row 1, column 1 of 256 columns: 1*256 + 1 = 257.
  EXPECT_EQ(style.ttlValues[257], 257.0f);
  EXPECT_EQ(style.ttlDims, (std::vector<int64_t>{1, 50, 256}));
  ASSERT_EQ(style.dpValues.size(), 128u);
  // Index 17 is row 1, column 1 of 16 columns, and this component starts at 0.5, giving 17.5.
  EXPECT_EQ(style.dpValues[17], 17.5f);
  EXPECT_EQ(style.dpDims, (std::vector<int64_t>{1, 8, 16}));
}

TEST_F(Supertonic3VoiceStyleTest, ShortDataLoadsForTheSynthesizerToRefuse) {
  const auto file = writeStyle("F2.json", component({1, 50, 256}, 49, 256, 0), component({1, 8, 16}, 8, 16, 0));
  // The dims match but the data has only 49 rows, 49*256 = 12544 values; load does not compare the
  // value count with the dims.
  EXPECT_EQ(Supertonic3VoiceStyle::load(file).ttlValues.size(), 12544u);
}

TEST_F(Supertonic3VoiceStyleTest, RefusalsNameTheFileAndTheProblem) {
  const auto good = component({1, 8, 16}, 8, 16, 0);
  // Both shapes are wrong but only style_ttl is reported, so it is checked first.
  const auto both = writeStyle("both.json", component({50, 256}, 50, 256, 0), component({8, 16}, 8, 16, 0));
  EXPECT_EQ(errorText([&] { Supertonic3VoiceStyle::load(both); }),
            "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [50, 256]");
  // style_ttl has correct dims over a single value, which load accepts, so the error comes from
  // the swapped dims of style_dp.
  const auto dp = writeStyle("dp.json", component({1, 50, 256}, 1, 1, 0), component({1, 16, 8}, 8, 16, 0));
  EXPECT_EQ(errorText([&] { Supertonic3VoiceStyle::load(dp); }),
            "Supertonic3 voice style style_dp shape mismatch: expected [1, 8, 16], got [1, 16, 8]");
  const auto missing = folder / "none.json";
  EXPECT_EQ(errorText([&] { Supertonic3VoiceStyle::load(missing); }),
            "Supertonic3 voice style load failed at " + missing.string() + ": No such file or directory");
  const std::vector<std::pair<std::string, std::string>> malformed = {
      {"{", "decode: "},
      {nlohmann::json{{"style_ttl", component({1, 50, 256}, 1, 1, 0)}}.dump(), "decode: the style has no member \"style_dp\""},
      {R"({"style_ttl":{"data":[[1]],"dims":[1],"type":"x"},"style_dp":{}})", "decode: \"style_ttl\".data is not nested three deep"},
      {R"({"style_ttl":{"data":[],"dims":[1.5],"type":"x"},"style_dp":{}})", "decode: \"style_ttl\".dims holds 1.5"},
  };
  // Each malformed text overwrites the same file; the reason follows "decode: " after the path.
  for (const auto& [text, fragment] : malformed) {
    const auto file = write("bad.json", text);
    EXPECT_EQ(errorText([&] { Supertonic3VoiceStyle::load(file); }).rfind(
                  "Supertonic3 voice style load failed at " + file.string() + ": " + fragment, 0),
              0u)
        << errorText([&] { Supertonic3VoiceStyle::load(file); });
  }
}

}  // namespace
}  // namespace tessaro
