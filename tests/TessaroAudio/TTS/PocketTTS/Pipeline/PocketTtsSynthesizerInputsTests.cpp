/*
 * Tests the stateless input builders. embedTokens looks up 1024-wide rows of the bundle's text
 * embedding table. The sequence, BOS and NaN builders make fixed 32-value tensors, and the
 * sequence and BOS builders refuse shorter input with a processing error.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace tessaro {
namespace {

// Builds a table of `rows` rows of 1024 floats in which each value equals its flat index. Row k is
// then the ramp k·1024 … k·1024+1023, so any misplaced lookup shows.
PocketTtsConstantsBundle bundleWithRows(int rows) {
  PocketTtsConstantsBundle bundle;
  bundle.textEmbedTable.resize(std::size_t(rows) * 1024);
  for (std::size_t i = 0; i < bundle.textEmbedTable.size(); ++i) bundle.textEmbedTable[i] = float(i);
  return bundle;
}

std::vector<float> row(int index) {
  std::vector<float> values(1024);
  for (int i = 0; i < 1024; ++i) values[std::size_t(i)] = float(index * 1024 + i);
  return values;
}

TEST(PocketTtsSynthesizerInputsTest, EmbeddingsAreTableRowsWithOutOfRangeIdsClampedAndWarnedOnceEach) {
  const auto bundle = bundleWithRows(3);
  test::CapturedLog log;
  // Out-of-range IDs clamp to the nearest row: -1 goes to row 0, and 3 (one past the end of 3
  // rows) goes to row 2. Each offending occurrence logs its own warning, so the repeated -1 is
  // logged twice.
  const std::vector<int> ids = {1, -1, 3, 0, 2, -1};
  const auto rows = PocketTtsSynthesizer::embedTokens(ids, bundle);
  ASSERT_EQ(rows.size(), ids.size());
  EXPECT_EQ(rows[0], row(1));
  EXPECT_EQ(rows[1], row(0));
  EXPECT_EQ(rows[2], row(2));
  EXPECT_EQ(rows[3], row(0));
  EXPECT_EQ(rows[4], row(2));
  EXPECT_EQ(rows[5], row(0));
  EXPECT_EQ(log.messages(platform::LogLevel::warning, "PocketTtsSynthesizer"),
            (std::vector<std::string>{"Token ID -1 out of range [0, 3), clamping",
                                      "Token ID 3 out of range [0, 3), clamping",
                                      "Token ID -1 out of range [0, 3), clamping"}));
  EXPECT_TRUE(PocketTtsSynthesizer::embedTokens({}, bundle).empty());
}

TEST(PocketTtsSynthesizerInputsTest, InputTensorsHoldTheirThirtyTwoValuesAndRefuseFewer) {
  std::vector<float> values(40);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i) - 3.5f;
  const auto sequence = PocketTtsSynthesizer::createSequenceFromLatent(values);
  EXPECT_EQ(sequence.shape(), (std::vector<int64_t>{1, 1, 32}));
  EXPECT_EQ(sequence.dataType(), platform::ml::DataType::float32);
  EXPECT_EQ(std::vector<float>(sequence.data<float>(), sequence.data<float>() + 32),
            std::vector<float>(values.begin(), values.begin() + 32));
  const auto bos = PocketTtsSynthesizer::createBosEmbedding(values);
  EXPECT_EQ(bos.shape(), (std::vector<int64_t>{32}));
  EXPECT_EQ(bos.data<float>()[31], values[31]);

  const auto nan = PocketTtsSynthesizer::createNaNSequence();
  EXPECT_EQ(nan.shape(), (std::vector<int64_t>{1, 1, 32}));
  // Compared bit for bit, since NaN never equals itself: every element must be the quiet NaN
  // 0x7FC00000, not merely some NaN.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(nan.data<float>()[i]), 0x7FC00000u);

  // 31 values is one short of 32. The 40-value input above was cut to its first 32, so only fewer
  // than 32 is an error.
  const std::vector<float> shortValues(31, 1.0f);
  try {
    PocketTtsSynthesizer::createSequenceFromLatent(shortValues);
    FAIL() << "31 values were accepted";
  } catch (const PocketTTSError& error) {
    EXPECT_EQ(error.kind(), PocketTTSError::Kind::processingFailed);
    EXPECT_STREQ(error.what(), "Processing failed: createSequenceFromLatent needs 32 values, got 31");
  }
  EXPECT_THROW(PocketTtsSynthesizer::createBosEmbedding({}), PocketTTSError);
}

}  // namespace
}  // namespace tessaro
