// "metadata.json" of a multilingual Nemotron folder: defaults, per-key
// fallbacks (some following the chunk frames or the vocabulary size), the
// prompt and language-tag tables, documents that are not objects, the values
// a recognizer refuses to run with, and the prompt id of a language code.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaro;
using tolvane::test::errorText;
using Config = NemotronMultilingualStreamingConfig;

namespace {

// Parsing an empty object must equal a default-constructed config in every compared field. The
// defaults also pass validate, and 17920 samples is 1.12 s at 16 kHz.
TEST(NemotronMultilingualConfigTest, AnEmptyObjectGivesExactlyTheDefaults) {
  const Config defaults;
  EXPECT_EQ(Config::fromJson("{}"), defaults);
  EXPECT_EQ(defaults.chunkSamples(), 17920);
  EXPECT_EQ(defaults.blankIdx, 13087);
  EXPECT_EQ(defaults.cacheChannelShape, (std::vector<std::int64_t>{1, 24, 56, 1024}));
  EXPECT_EQ(defaults.promptDictionary, (std::map<std::string, std::int64_t>{{"auto", 101}}));
  EXPECT_TRUE(defaults.langTagTokenIds.empty());
  EXPECT_NO_THROW(defaults.validate());
}

// chunk_ms follows chunk_mel_frames times 10 (56 gives 560), and total_mel_frames follows it too
// (56 gives 65, 112 gives 121); pre_encode_cache 4 changes neither. Explicit values override. A
// string where a number belongs falls back to the default 112. blank_idx follows vocab_size unless
// given. A cache shape with a non-integral element falls back whole, while 3.0 is taken as 3.
TEST(NemotronMultilingualConfigTest, KeysTakeTheirValueOrTheirFallback) {
  struct Row {
    const char* document;
    std::int64_t chunkFrames, chunkMs, totalFrames, vocab, blank;
    std::vector<std::int64_t> timeShape;
  };
  const std::vector<std::int64_t> time{1, 24, 1024, 8};
  const Row rows[] = {
      {R"({"chunk_mel_frames": 56})", 56, 560, 65, 13087, 13087, time},
      {R"({"chunk_mel_frames": 56, "pre_encode_cache": 4})", 56, 560, 65, 13087, 13087, time},
      {R"({"chunk_mel_frames": 56, "chunk_ms": 600, "total_mel_frames": 70})", 56, 600, 70, 13087, 13087, time},
      {R"({"chunk_mel_frames": "56"})", 112, 1120, 121, 13087, 13087, time},
      {R"({"vocab_size": 4000})", 112, 1120, 121, 4000, 4000, time},
      {R"({"vocab_size": 4000, "blank_idx": 0})", 112, 1120, 121, 4000, 0, time},
      {R"({"vocab_size": "4000"})", 112, 1120, 121, 13087, 13087, time},
      {R"({"cache_time_shape": [1, 2, 3.5]})", 112, 1120, 121, 13087, 13087, time},
      {R"({"cache_time_shape": [1, 2, 3.0]})", 112, 1120, 121, 13087, 13087, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    const auto config = Config::fromJson(row.document);
    EXPECT_EQ(config.chunkMelFrames, row.chunkFrames);
    EXPECT_EQ(config.chunkMs, row.chunkMs);
    EXPECT_EQ(config.totalMelFrames, row.totalFrames);
    EXPECT_EQ(config.vocabSize, row.vocab);
    EXPECT_EQ(config.blankIdx, row.blank);
    EXPECT_EQ(config.cacheTimeShape, row.timeShape);
  }
}

// Language tags are kept as a set, so the list 7, 9, 7 becomes {7, 9}.
TEST(NemotronMultilingualConfigTest, ReadsThePromptsAndTheLanguageTags) {
  const auto config = Config::fromJson(
      R"({"num_prompts": 4, "default_prompt_id": 0, "prompt_dictionary": {"auto": 0, "en": 1, "fr": 2},
          "lang_tag_token_ids": [7, 9, 7]})");
  EXPECT_EQ(config.numPrompts, 4);
  EXPECT_EQ(config.defaultPromptId, 0);
  EXPECT_EQ(config.promptDictionary, (std::map<std::string, std::int64_t>{{"auto", 0}, {"en", 1}, {"fr", 2}}));
  EXPECT_EQ(config.langTagTokenIds, (std::set<std::int64_t>{7, 9}));
  // A dictionary with one value that is not an integer falls back whole; so does a tag list.
  const auto fallback = Config::fromJson(R"({"prompt_dictionary": {"en": 1, "fr": "2"}, "lang_tag_token_ids": [7, "9"]})");
  // One non-integer entry makes the whole dictionary fall back to its default, not just that
  // entry.
  EXPECT_EQ(fallback.promptDictionary, Config().promptDictionary);
  EXPECT_TRUE(fallback.langTagTokenIds.empty());
}

// A top-level array raises the ASR error. Malformed JSON surfaces nlohmann's parse_error, and a
// missing file surfaces filesystem_error. fromFile reads and parses like fromJson, so 56 frames
// again derive 560 ms.
TEST(NemotronMultilingualConfigTest, DocumentsThatAreNotObjectsOrFilesFail) {
  EXPECT_EQ(errorText([] { Config::fromJson("[1, 2]"); }),
            "ASR processing failed: Invalid multilingual metadata.json format");
  EXPECT_THROW(Config::fromJson("{"), nlohmann::json::parse_error);
  tolvane::test::TemporaryFolder folder;
  EXPECT_THROW(Config::fromFile(folder / "metadata.json"), std::filesystem::filesystem_error);
  std::ofstream(folder / "metadata.json") << R"({"chunk_mel_frames": 56})";
  EXPECT_EQ(Config::fromFile(folder / "metadata.json").chunkMs, 560);
}

// Every row must fail with a message naming its key. A large pre_encode_cache is reported under
// total_mel_frames. A vocab_size below the 32-bit range is reported under blank_idx, which follows
// it. Values at or past 2^31 and 2^32 fail where a 32-bit count or index is needed.
TEST(NemotronMultilingualConfigTest, ValuesThatWouldHangOrReadOutsideArraysAreRefusedNamingTheKey) {
  struct Row {
    const char* document;
    const char* key;
  };
  const Row rows[] = {
      {R"({"chunk_mel_frames": 0})", "chunk_mel_frames"},
      {R"({"chunk_mel_frames": 1000000000000000000})", "chunk_mel_frames"},
      {R"({"chunk_mel_frames": 9223372036854775807, "chunk_ms": 1})", "chunk_mel_frames"},
      {R"({"pre_encode_cache": -1})", "pre_encode_cache"},
      {R"({"pre_encode_cache": 200})", "total_mel_frames"},
      {R"({"mel_features": 0})", "mel_features"},
      {R"({"encoder_dim": 0})", "encoder_dim"},
      {R"({"decoder_hidden": -640})", "decoder_hidden"},
      {R"({"decoder_layers": 0})", "decoder_layers"},
      {R"({"cache_channel_shape": [1, -24, 56, 1024]})", "cache_channel_shape"},
      {R"({"cache_time_shape": [4294967296, 4294967296]})", "cache_time_shape"},
      {R"({"blank_idx": 2147483648})", "blank_idx"},
      {R"({"vocab_size": -2147483649})", "blank_idx"},
      {R"({"default_prompt_id": 4294967296})", "default_prompt_id"},
      {R"({"prompt_dictionary": {"en": 4294967296}})", "prompt_dictionary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    const std::string message = errorText([&] { Config::fromJson(row.document).validate(); });
    // Only the prefix up to the key is compared; the rest of the message is free.
    EXPECT_EQ(message.rfind(std::string("ASR processing failed: Invalid metadata.json value for ") + row.key + ": ", 0),
              0u)
        << message;
  }
}

// Sizes that fit in 64 bits yet describe arrays no model holds are refused
// before a load would reserve them or a custom vocabulary walk them.
TEST(NemotronMultilingualConfigTest, SizesBeyondWhatAModelHoldsAreRefusedBeforeAnythingIsAllocated) {
  struct Row {
    const char* document;
    const char* message;
  };
  // Each message states the derived element count. 104858 frames times 160 samples is 16777280,
  // just over 16777216. The channel cache 1·24·70·1048576 is 1761607680, and 2 decoder layers of
  // 10000000 make 20000000.
  const Row rows[] = {
      {R"({"mel_features": 258})", "mel_features: 258 is more than the 257 frequency bins of the mel front end"},
      {R"({"chunk_mel_frames": 104858})",
       "chunk_mel_frames: the chunk's audio has 16777280 elements, more than the 16777216 an array may hold"},
      {R"({"total_mel_frames": 1000000000})",
       "total_mel_frames: the encoder input has 128000000000 elements, more than the 16777216 an array may hold"},
      {R"({"mel_features": 257, "chunk_mel_frames": 100000, "total_mel_frames": 100})",
       "chunk_mel_frames: the chunk's encoder input has 25700257 elements, more than the 16777216 an array may "
       "hold"},
      {R"({"encoder_dim": 16777217})",
       "encoder_dim: the encoder step has 16777217 elements, more than the 16777216 an array may hold"},
      {R"({"decoder_layers": 2, "decoder_hidden": 10000000})",
       "decoder_hidden: the prediction-network state has 20000000 elements, more than the 16777216 an array may "
       "hold"},
      {R"({"cache_channel_shape": [1, 24, 70, 1048576]})",
       "cache_channel_shape: the channel cache has 1761607680 elements, more than the 16777216 an array may hold"},
      {R"({"cache_time_shape": [16777217]})",
       "cache_time_shape: the time cache has 16777217 elements, more than the 16777216 an array may hold"},
      {R"({"vocab_size": 9007199254740992, "blank_idx": 0})",
       "vocab_size: the vocabulary has 9007199254740992 elements, more than the 16777216 an array may hold"},
  };
  // Messages are compared whole, so the wording and numbers of each limit are fixed. The check
  // after the loop takes counts of exactly 16777216, such as 4096·4096, and 257 bins.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    const auto config = Config::fromJson(row.document);
    EXPECT_EQ(errorText([&] { config.validate(); }),
              std::string("ASR processing failed: Invalid metadata.json value for ") + row.message);
  }
  // Up to the limits a model is taken.
  EXPECT_NO_THROW(Config::fromJson(R"({"mel_features": 257, "chunk_mel_frames": 65000, "total_mel_frames": 65000,
                                       "encoder_dim": 16777216, "decoder_layers": 4, "decoder_hidden": 4194304,
                                       "cache_channel_shape": [4096, 4096], "cache_time_shape": [1, 16777216],
                                       "vocab_size": 16777216, "blank_idx": 0})")
                      .validate());
}

// A code is tried as given, then in a case-normal form (en_us and EN-us find en-US), then by its
// language part alone (en-GB finds en, pt-BR finds pt). Empty parts are ignored, so -fr and fr-
// find fr. zh-CN does not reach the zh_CN entry and gets the default. A three-part code like
// En_Us_x falls to its language en. No code, an empty one, "auto", an unknown one and "_" give
// 101.
TEST(NemotronMultilingualConfigTest, APromptIdComesFromTheCodeItsCaseNormalFormOrItsLanguage) {
  Config config;
  config.promptDictionary = {{"auto", 101}, {"en-US", 4}, {"en", 3}, {"pt", 7}, {"fr", 5}, {"zh_CN", 9}};
  struct Row {
    std::optional<std::string> code;
    std::int64_t id;
  };
  const Row rows[] = {
      {std::nullopt, 101}, {"", 101},    {"auto", 101},  {"en_us", 4}, {"EN-us", 4}, {"en-US", 4},
      {"en-GB", 3},        {"EN", 3},    {"pt-BR", 7},   {"-fr", 5},   {"fr-", 5},   {"zh_CN", 9},
      {"zh-CN", 101},      {"xx", 101},  {"_", 101},     {"En_Us_x", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code.value_or("(none)"));
    EXPECT_EQ(config.promptId(row.code), row.id);
  }
  // Setting defaultPromptId to 0 turns the unknown code's result to 0, so the fallback comes from
  // defaultPromptId rather than from the "auto" entry, which still holds 101.
  config.defaultPromptId = 0;
  EXPECT_EQ(config.promptId("xx"), 0);
}

}  // namespace
