/*
 * Tests PocketTtsConstantsLoader::loadVoice on voice files written under pack/constants_bin. A
 * voice is assembled from the per-layer cache and offset tensors in layer-index order. Names are
 * filtered before a file is opened. Each inconsistent snapshot is refused with a LoadError kind, a
 * message and, for size errors, expected and actual counts. layers() builds multi-layer entry
 * lists, and the VoicePack fixture writes files into a temporary folder and turns thrown errors
 * into values.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaro {
namespace {

using LoadError = PocketTtsConstantsLoader::LoadError;
using test::SafetensorsEntry;
namespace fs = std::filesystem;

// Concatenates the cache and offset entries of each listed layer, with three positions by default.
// Layer i gets offset 10 + i and cache values counting up from i * 1000. Layer 1, for example, has
// offset 11 and a first value of 1000, so every layer's data identifies it.
std::vector<SafetensorsEntry> layers(std::initializer_list<int> indices, int64_t positions = 3) {
  std::vector<SafetensorsEntry> entries;
  for (int index : indices) {
    auto layer = test::snapshotLayer(index, positions, 10 + index, float(index) * 1000.0f);
    entries.insert(entries.end(), layer.begin(), layer.end());
  }
  return entries;
}

class VoicePack : public ::testing::Test {
protected:
  fs::path pack() const { return folder_.path(); }
  // Writes the bytes as constants_bin/<name>.safetensors, creating folders as needed.
  void writeVoice(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::writeBytes(pack() / "constants_bin" / (name + ".safetensors"), bytes);
  }
  // Gives back the LoadError that loadVoice throws, or nullopt when the voice loads.
  std::optional<LoadError> loadError(const std::string& name) const {
    try {
      PocketTtsConstantsLoader::loadVoice(name, pack());
    } catch (const LoadError& error) {
      return error;
    }
    return std::nullopt;
  }
  tolvane::test::TemporaryFolder folder_;
};

TEST_F(VoicePack, LoadsEveryLayerInOrderAsASnapshotVoice) {
  // Layers are written as 1 then 0, to show that the snapshot is ordered by layer index and not by
  // file order.
  auto entries = layers({1, 0});
  // These entries are not a numbered layer's self_attn cache or offset (an mlp weight, a layer
  // "x", a bare name). The loader ignores them.
  entries.push_back({"transformer.layers.0.mlp/weight", "F16", {2}, {0, 0, 0, 0}});
  entries.push_back({"transformer.layers.x.self_attn/cache", "F32", {1}, {0, 0, 0, 0}});
  entries.push_back({"other", "F32", {1}, {0, 0, 0, 0}});
  writeVoice("alba", test::safetensorsBytes(entries, {{"format", "pt"}}));
  test::CapturedLog log;
  const auto voice = PocketTtsConstantsLoader::loadVoice("alba", pack());
  // A safetensors voice carries no audio prompt; everything is in the cache snapshot.
  EXPECT_TRUE(voice.audioPrompt.empty());
  EXPECT_EQ(voice.promptLength, 0);
  ASSERT_TRUE(voice.cacheSnapshot.has_value());
  // cacheSeqLen is taken from the position dimension of the cache shape [2, 1, 3, 16, 64].
  EXPECT_EQ(voice.cacheSnapshot->cacheSeqLen, 3);
  ASSERT_EQ(voice.cacheSnapshot->layers.size(), 2u);
  for (int layer = 0; layer < 2; ++layer) {
    const auto& cache = voice.cacheSnapshot->layers[std::size_t(layer)];
    // Each cache holds 2 * 3 * 16 * 64 = 6144 floats. Layer 1 therefore runs from 1000 to 1000 +
    // 6143 = 7143.
    ASSERT_EQ(cache.cache.size(), std::size_t(2 * 3 * 16 * 64));
    EXPECT_EQ(cache.cache.front(), float(layer) * 1000.0f);
    EXPECT_EQ(cache.cache.back(), float(layer) * 1000.0f + float(cache.cache.size() - 1));
    EXPECT_EQ(cache.offset, 10 + layer);
  }
  // Exactly one info line is logged, giving the layer count and sequence length.
  EXPECT_EQ(log.messages(platform::LogLevel::info, "PocketTtsConstantsLoader"),
            (std::vector<std::string>{"Loaded PocketTTS voice 'alba' from safetensors (2 layers, seq=3)"}));
}

TEST_F(VoicePack, NamesKeepOnlyLettersNumbersAndUnderscoreSoTheyNeverLeaveTheFolder) {
  writeVoice("alba", test::safetensorsBytes(layers({0})));
  // Names containing non-ASCII bytes are written so the filter's handling of them can be checked.
  writeVoice("caf\xC3\xA9_2", test::safetensorsBytes(layers({0})));
  writeVoice("cafe\xCC\x81", test::safetensorsBytes(layers({0})));
  // Each of these loads one of the written files. Characters such as '/', '.', '-' and spaces are
  // dropped, so "../alba" and "/al.ba-" both become "alba" and stay inside constants_bin.
  for (const char* name : {"alba", "../alba", "al ba", "/al.ba-", "caf\xC3\xA9_2", "caf\xC3\xA9 _2", "cafe\xCC\x81"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(PocketTtsConstantsLoader::loadVoice(name, pack()));
  }
  // These names filter to nothing and are refused as fileNotFound, with the original name in the
  // message.
  for (const char* name : {"-", "", "../..", "\xE2\x80\x94"}) {
    SCOPED_TRACE(name);
    const auto error = loadError(name);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), LoadError::Kind::fileNotFound);
    EXPECT_EQ(error->what(), "invalid voice name: " + std::string(name));
  }
  // "../marius" filters to "marius", which has no file. The error names only the filtered file
  // name.
  const auto missing = loadError("../marius");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->kind(), LoadError::Kind::fileNotFound);
  EXPECT_STREQ(missing->what(), "marius.safetensors");
}

TEST_F(VoicePack, RefusesEachInconsistentSnapshotWithItsMessage) {
  // renamed, without and changed take the entries by value and return an altered copy, so each
  // case starts from fresh layers.
  auto renamed = [](std::vector<SafetensorsEntry> entries, const std::string& from, const std::string& to) {
    for (auto& entry : entries) {
      if (entry.name == from) entry.name = to;
    }
    return entries;
  };
  auto without = [](std::vector<SafetensorsEntry> entries, const std::string& name) {
    std::erase_if(entries, [&](const SafetensorsEntry& e) { return e.name == name; });
    return entries;
  };
  auto changed = [](std::vector<SafetensorsEntry> entries, const std::string& name, auto change) {
    for (auto& entry : entries) {
      if (entry.name == name) change(entry);
    }
    return entries;
  };
  const std::string cache0 = "transformer.layers.0.self_attn/cache";
  const std::string offset0 = "transformer.layers.0.self_attn/offset";
  // Layer 0 has 100 positions and layer 1 has 99, which triggers the cache shape mismatch at layer
  // 1.
  auto mixedLengths = layers({0}, 100);
  auto layer1 = test::snapshotLayer(1, 99, 0);
  mixedLengths.insert(mixedLengths.end(), layer1.begin(), layer1.end());

  struct Case {
    const char* name;
    std::vector<SafetensorsEntry> entries;
    LoadError::Kind kind;
    std::string ending;
    // Unlike the parser test, both counts are compared for every invalidSize case, zeros included.
    int64_t expected = 0;
    int64_t actual = 0;
  };
  // Notable counts: "no caches" wants 1 and has 0; "gap" over layers 0, 1, 3 reports 2 and 3. A
  // shape claiming 1,000,000,000 positions expects 2 * 1e9 * 16 * 64 * 4 = 8,192,000,000,000 bytes
  // against the 24,576 present. The int64_t cast keeps that product from overflowing int.
  const std::vector<Case> cases = {
      {"no caches", without(layers({0}), cache0), LoadError::Kind::invalidSize,
       "alba.safetensors: no transformer.layers.*.self_attn/cache entries", 1, 0},
      {"offset missing", without(layers({0, 1}), "transformer.layers.1.self_attn/offset"), LoadError::Kind::malformed,
       "(caches: [0, 1], offsets: [0])"},
      {"gap", layers({0, 1, 3}), LoadError::Kind::invalidSize, "layer indices not contiguous (gap at 2)", 2, 3},
      {"leading zero is layer 1", renamed(layers({0, 1}), "transformer.layers.1.self_attn/cache",
                                          "transformer.layers.01.self_attn/cache"),
       LoadError::Kind::invalidSize, "", 0, 0},
      {"shape", changed(layers({0}), cache0, [](SafetensorsEntry& e) { e.shape = {2, 1, 3, 8, 128}; }),
       LoadError::Kind::malformed, "unexpected cache shape [2, 1, 3, 8, 128]"},
      {"lengths differ", mixedLengths, LoadError::Kind::malformed,
       "cache shape mismatch at layer 1 ([2, 1, 99, 16, 64] vs [2, 1, 100, 16, 64])"},
      {"cache dtype", changed(layers({0}), cache0, [](SafetensorsEntry& e) { e.dtype = "F16"; }),
       LoadError::Kind::malformed, "layer 0 cache dtype F16 (want F32)"},
      {"offset dtype", changed(layers({0}), offset0, [](SafetensorsEntry& e) { e.dtype = "I32"; }),
       LoadError::Kind::malformed, "layer 0 offset shape/dtype unexpected ([1], I32)"},
      {"offset shape", changed(layers({0}), offset0, [](SafetensorsEntry& e) { e.shape = {1, 1}; }),
       LoadError::Kind::malformed, "layer 0 offset shape/dtype unexpected ([1, 1], I64)"},
      // Refused before anything is read from them:
      {"cache bytes short of its shape", changed(layers({0}), cache0, [](SafetensorsEntry& e) { e.data.resize(e.data.size() - 4); }),
       LoadError::Kind::invalidSize, "layer 0 cache byte count does not match its shape", 2 * 3 * 16 * 64 * 4,
       2 * 3 * 16 * 64 * 4 - 4},
      {"cache shape claiming more than the bytes", changed(layers({0}), cache0, [](SafetensorsEntry& e) { e.shape[2] = 1'000'000'000; }),
       LoadError::Kind::invalidSize, "layer 0 cache byte count does not match its shape", int64_t(2) * 1'000'000'000 * 16 * 64 * 4,
       2 * 3 * 16 * 64 * 4},
      {"offset of 4 bytes", changed(layers({0}), offset0, [](SafetensorsEntry& e) { e.data.resize(4); }),
       LoadError::Kind::invalidSize, "layer 0 offset holds fewer than 8 bytes", 8, 4},
      {"two names for layer 1", [&] {
         // "+1" and "1" both parse as layer 1, so the loader refuses the duplicate and names both
         // entries.
         auto entries = layers({0, 1});
         auto again = test::snapshotLayer(1, 3, 0);
         again[0].name = "transformer.layers.+1.self_attn/cache";
         entries.push_back(again[0]);
         return entries;
       }(),
       LoadError::Kind::malformed,
       "two entries for layer 1 ('transformer.layers.+1.self_attn/cache', 'transformer.layers.1.self_attn/cache')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeVoice("alba", test::safetensorsBytes(c.entries));
    const auto error = loadError("alba");
    // Here the loop checks the opposite: "01" reads as layer 1, the voice loads, and the
    // assertions after continue are skipped.
    if (std::string(c.name) == "leading zero is layer 1") {
      EXPECT_FALSE(error.has_value()) << error->what();  // "01" is layer 1, so layers 0 and 1 are complete
      continue;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), c.kind);
    // Every message starts with the file name, so the cases give only the ending.
    EXPECT_TRUE(std::string(error->what()).starts_with("alba.safetensors: ")) << error->what();
    EXPECT_TRUE(std::string(error->what()).ends_with(c.ending)) << error->what();
    if (c.kind == LoadError::Kind::invalidSize) {
      EXPECT_EQ(error->expected(), c.expected);
      EXPECT_EQ(error->actual(), c.actual);
    }
  }
}

}  // namespace
}  // namespace tessaro
