// "metadata.json" of an English Nemotron folder: the two sets of defaults,
// per-key fallbacks that do not follow each other, wrong types, documents
// that are not objects, and the values a recognizer refuses to run with.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaro;
using tolvane::test::errorText;

namespace {

TEST(NemotronStreamingConfigTest, DefaultsDescribeThe2240msModel) {
  // Default construction gives the 2240 ms set, while fromJson("{}") below falls back to the 1120
  // ms set.
  const NemotronStreamingConfig config;
  EXPECT_EQ(config.chunkMelFrames, 224);
  EXPECT_EQ(config.chunkMs, 2240);
  // 233 is the 224 chunk frames plus the pre-encode cache of 9.
  EXPECT_EQ(config.totalMelFrames, 233);
  // 35840 is 224 mel frames × 160 samples, which also equals 2240 ms at 16 kHz.
  EXPECT_EQ(config.chunkSamples(), 35840);
  EXPECT_EQ(config.cacheChannelShape, (std::vector<std::int64_t>{1, 24, 70, 1024}));
  EXPECT_EQ(config.cacheTimeShape, (std::vector<std::int64_t>{1, 24, 1024, 8}));
  EXPECT_NO_THROW(config.validate());
}

TEST(NemotronStreamingConfigTest, KeysTakeTheirValueOrTheirOwnFallback) {
  struct Row {
    const char* document;
    std::int64_t chunkFrames, chunkMs, totalFrames, samples;
    std::vector<std::int64_t> channelShape;
  };
  const std::vector<std::int64_t> channel{1, 24, 70, 1024};
  // Each key falls back on its own: 56.0 counts as 56, but 56.5, "560", null, a string shape, a
  // non-integer extent or an out-of-range integer keep that key's default. Samples follow
  // chunk_mel_frames (56 × 160 = 8960) and never chunk_ms or sample_rate, and total_mel_frames
  // stays 121 when only the chunk changes.
  const Row rows[] = {
      {"{}", 112, 1120, 121, 17920, channel},
      {R"({"chunk_mel_frames": 56})", 56, 1120, 121, 8960, channel},
      {R"({"chunk_mel_frames": 56.0, "chunk_ms": "560"})", 56, 1120, 121, 8960, channel},
      {R"({"chunk_mel_frames": 56.5, "total_mel_frames": null})", 112, 1120, 121, 17920, channel},
      {R"({"chunk_ms": 560, "cache_channel_shape": "1,2"})", 112, 560, 121, 17920, channel},
      {R"({"cache_channel_shape": [1, 2.5, 3]})", 112, 1120, 121, 17920, channel},
      {R"({"cache_channel_shape": [1, 2, 3], "sample_rate": 8000})", 112, 1120, 121, 17920, {1, 2, 3}},
      {R"({"total_mel_frames": 18446744073709551615})", 112, 1120, 121, 17920, channel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    const auto config = NemotronStreamingConfig::fromJson(row.document);
    EXPECT_EQ(config.chunkMelFrames, row.chunkFrames);
    EXPECT_EQ(config.chunkMs, row.chunkMs);
    EXPECT_EQ(config.totalMelFrames, row.totalFrames);
    EXPECT_EQ(config.chunkSamples(), row.samples);
    EXPECT_EQ(config.cacheChannelShape, row.channelShape);
    // No row sets these two keys, so both keep their defaults throughout.
    EXPECT_EQ(config.preEncodeCache, 9);
    EXPECT_EQ(config.blankIdx, 1024);
  }
  // All thirteen keys are given, and the config's == compares every field against the aggregate
  // below.
  const auto all = NemotronStreamingConfig::fromJson(
      R"({"sample_rate": 16000, "mel_features": 80, "chunk_mel_frames": 56, "chunk_ms": 560, "pre_encode_cache": 4,
          "total_mel_frames": 60, "vocab_size": 10, "blank_idx": 10, "encoder_dim": 16, "decoder_hidden": 8,
          "decoder_layers": 1, "cache_channel_shape": [1, 2, 3, 4], "cache_time_shape": [1, 2, 4, 2]})");
  const NemotronStreamingConfig expected{16000, 80, 56, 560, 4, 60, 10, 10, 16, 8, 1, {1, 2, 3, 4}, {1, 2, 4, 2}};
  EXPECT_EQ(all, expected);
}

TEST(NemotronStreamingConfigTest, DocumentsThatAreNotObjectsFail) {
  // An array or a bare number is valid JSON but not an object, so it is refused with the ASR error
  // text.
  EXPECT_EQ(errorText([] { NemotronStreamingConfig::fromJson("[1, 2]"); }),
            "ASR processing failed: Invalid metadata.json format");
  EXPECT_EQ(errorText([] { NemotronStreamingConfig::fromJson("112"); }),
            "ASR processing failed: Invalid metadata.json format");
  // Malformed JSON is not wrapped: nlohmann's parse_error reaches the caller as thrown.
  EXPECT_THROW(NemotronStreamingConfig::fromJson("{\"chunk_ms\": "), nlohmann::json::parse_error);

  tolvane::test::TemporaryFolder folder;
  // A missing file surfaces as the filesystem error, not as an ASR error.
  EXPECT_THROW(NemotronStreamingConfig::fromFile(folder / "metadata.json"), std::filesystem::filesystem_error);
  std::ofstream(folder / "metadata.json") << R"({"chunk_ms": 560})";
  EXPECT_EQ(NemotronStreamingConfig::fromFile(folder / "metadata.json").chunkMs, 560);
}

// fromJson accepts each row and only validate refuses it, naming the key. For example, 2^63 − 1
// mel frames × 160 overflows the sample count, and 2^62 mel features overflow the encoder input,
// which is reported under total_mel_frames.
TEST(NemotronStreamingConfigTest, ValuesThatWouldHangOrReadOutsideArraysAreRefusedByName) {
  struct Row {
    const char* document;
    const char* message;
  };
  const Row rows[] = {
      {R"({"chunk_mel_frames": 0})", "chunk_mel_frames: 0 is below 1"},
      {R"({"chunk_mel_frames": -3})", "chunk_mel_frames: -3 is below 1"},
      {R"({"chunk_mel_frames": 9223372036854775807})", "chunk_mel_frames: sample count overflows"},
      {R"({"total_mel_frames": 8})", "total_mel_frames: 8 is below the pre-encode cache of 9"},
      {R"({"pre_encode_cache": -1})", "pre_encode_cache: -1 is negative"},
      {R"({"mel_features": 0})", "mel_features: 0 is below 1"},
      {R"({"mel_features": 4611686018427387904})", "total_mel_frames: element count overflows"},
      {R"({"decoder_hidden": 0})", "decoder_hidden: 0 is below 1"},
      {R"({"decoder_layers": -2})", "decoder_layers: -2 is below 1"},
      {R"({"decoder_layers": 4294967296, "decoder_hidden": 4294967296})", "decoder_hidden: element count overflows"},
      {R"({"cache_channel_shape": [1, -24, 70]})", "cache_channel_shape: extent -24 is negative"},
      {R"({"cache_time_shape": [4294967296, 4294967296]})", "cache_time_shape: element count overflows"},
      {R"({"blank_idx": 4294968320})", "blank_idx: 4294968320 does not fit in 32 bits"},
      {R"({"blank_idx": -2147483649})", "blank_idx: -2147483649 does not fit in 32 bits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    // Building the config must succeed so that the refusal comes from validate alone.
    const auto config = NemotronStreamingConfig::fromJson(row.document);
    EXPECT_EQ(errorText([&] { config.validate(); }),
              std::string("ASR processing failed: Invalid metadata.json value for ") + row.message);
  }
  // Odd but harmless values are taken as written.
  for (const char* document : {R"({"sample_rate": 0, "vocab_size": -1, "chunk_ms": 0, "blank_idx": 99999})",
                               R"({"pre_encode_cache": 0, "total_mel_frames": 0, "cache_time_shape": [1, 0]})"}) {
    SCOPED_TRACE(document);
    EXPECT_NO_THROW(NemotronStreamingConfig::fromJson(document).validate());
  }
}

// Sizes that fit in 64 bits yet describe arrays no model holds are refused
// before a load would reserve them (a 1.28e11-element encoder input alone is
// half a terabyte of floats).
TEST(NemotronStreamingConfigTest, SizesBeyondWhatAModelHoldsAreRefusedBeforeAnythingIsAllocated) {
  struct Row {
    const char* document;
    const char* message;
  };
  // The element cap is 16777216, with worked counts: 104858 × 160 = 16777280 audio samples; 10^9
  // frames × 128 features = 1.28 × 10^11; 2 × 10^7 decoder state; 24 × 70 × 1048576 = 1761607680.
  // In the 257-feature row the audio (16000000) fits, so the encoder-input check is the one that
  // refuses.
  const Row rows[] = {
      {R"({"mel_features": 258})", "mel_features: 258 is more than the 257 frequency bins of the mel front end"},
      {R"({"chunk_mel_frames": 104858})",
       "chunk_mel_frames: the chunk's audio has 16777280 elements, more than the 16777216 an array may hold"},
      {R"({"total_mel_frames": 1000000000})",
       "total_mel_frames: the encoder input has 128000000000 elements, more than the 16777216 an array may hold"},
      {R"({"mel_features": 257, "chunk_mel_frames": 100000})",
       "chunk_mel_frames: the chunk's encoder input has 25700257 elements, more than the 16777216 an array may "
       "hold"},
      {R"({"decoder_layers": 2, "decoder_hidden": 10000000})",
       "decoder_hidden: the prediction-network state has 20000000 elements, more than the 16777216 an array may "
       "hold"},
      {R"({"cache_channel_shape": [1, 24, 70, 1048576]})",
       "cache_channel_shape: the channel cache has 1761607680 elements, more than the 16777216 an array may hold"},
      {R"({"cache_time_shape": [16777217]})",
       "cache_time_shape: the time cache has 16777217 elements, more than the 16777216 an array may hold"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    const auto config = NemotronStreamingConfig::fromJson(row.document);
    EXPECT_EQ(errorText([&] { config.validate(); }),
              std::string("ASR processing failed: Invalid metadata.json value for ") + row.message);
  }
  // Up to the limits a model is taken.
  EXPECT_NO_THROW(NemotronStreamingConfig::fromJson(
                      R"({"mel_features": 257, "chunk_mel_frames": 65000, "total_mel_frames": 65000,
                          "decoder_layers": 4, "decoder_hidden": 4194304,
                          "cache_channel_shape": [4096, 4096], "cache_time_shape": [1, 16777216]})")
                      .validate());
}

}  // namespace
