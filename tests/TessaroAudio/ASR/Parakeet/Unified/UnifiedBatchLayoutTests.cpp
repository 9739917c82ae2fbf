// The offline Unified window layout: window, overlap and stride of whole
// encoder frames, and the window starts of a recording.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedBatchLayout.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>


using namespace tessaro;
using tolvane::test::errorText;

namespace {

TEST(UnifiedBatchLayoutTest, WindowsAndOverlapsAreWholeFrames) {
  struct Row {
    std::int64_t sampleRate, frameSamples, window, overlap;
  };
  // Window and overlap are 15 s and 2 s of samples, each rounded down to whole frames: at 8 kHz,
  // 120000 becomes 93 × 1280 = 119040 and 16000 becomes 12 × 1280 = 15360; at 1 kHz the overlap of
  // 2000 becomes one frame.
  for (const Row& row : {Row{16000, 1280, 239360, 32000}, Row{8000, 1280, 119040, 15360}, Row{16000, 160, 240000, 32000},
                         Row{1000, 1280, 14080, 1280}}) {
    SCOPED_TRACE(row.sampleRate);
    UnifiedBatchLayout layout;
    layout.config.sampleRate = row.sampleRate;
    layout.config.frameSamples = row.frameSamples;
    EXPECT_EQ(layout.windowSamples(), row.window);
    EXPECT_EQ(layout.overlapSamples(), row.overlap);
    EXPECT_EQ(layout.strideSamples(), row.window - row.overlap);
  }
}

TEST(UnifiedBatchLayoutTest, ChunkStartsSkipWindowsOfNothingButOverlap) {
  const UnifiedBatchLayout layout;
  struct Row {
    std::int64_t total;
    std::vector<std::int64_t> starts;
  };
  // A further start s = k × 207360 is taken only while s + 32000 is below the total, so a window
  // that would hold nothing but overlap is skipped; a total of zero or less gives no window.
  const Row rows[] = {
      {-5, {}},
      {0, {}},
      {1, {0}},
      {207360, {0}},
      {239360, {0}},  // 207360 + 32000 is not below 239360
      {239361, {0, 207360}},
      {240000, {0, 207360}},
      {414720 + 32000, {0, 207360}},
      {414720 + 32001, {0, 207360, 414720}},
  };
  for (const Row& row : rows) EXPECT_EQ(layout.chunkStarts(row.total), row.starts) << row.total;
}

TEST(UnifiedBatchLayoutTest, ALayoutThatCouldNeverAdvanceIsRefused) {
  UnifiedBatchLayout layout;
  layout.config.sampleRate = 100;  // 15 s are 1500 samples: no frame of 1280 twice
  layout.config.frameSamples = 1280;
  // 1500 samples hold one frame of 1280, and the 200-sample overlap holds none, so windows follow
  // each other end to end with a stride of 1280.
  EXPECT_EQ(layout.windowSamples(), 1280);
  EXPECT_EQ(layout.overlapSamples(), 0);
  EXPECT_EQ(layout.chunkStarts(3000), (std::vector<std::int64_t>{0, 1280, 2560}));
  // At 50 Hz, 15 s are 750 samples, less than one frame, and the stride would be 0.
  layout.config.sampleRate = 50;
  EXPECT_EQ(errorText([&] { layout.chunkStarts(3000); }),
            "ASR processing failed: Invalid Unified configuration: 15 s hold no whole encoder frame of 1280 samples");
  layout.config.sampleRate = 0;
  EXPECT_EQ(errorText([&] { layout.chunkStarts(3000); }),
            "ASR processing failed: Invalid Unified configuration: the sample rate 0 is below 1");
}

}  // namespace
