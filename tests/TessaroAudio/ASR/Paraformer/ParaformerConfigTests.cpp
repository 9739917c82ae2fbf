// The encoder input size chosen for a feature frame count.

#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"

#include <gtest/gtest.h>

using namespace tessaro;

TEST(ParaformerConfigTests, SmallestBucketThatHoldsTheFrames) {
  const struct {
    int64_t frames, bucket;
  } cases[] = {{-3, 128}, {0, 128}, {128, 128}, {129, 256}, {300, 512}, {512, 512},
               {513, 1024}, {1800, 1800}, {1801, 1800}, {5000, 1800}};
  for (const auto& c : cases) EXPECT_EQ(ParaformerConfig::pickEncoderBucket(c.frames), c.bucket) << c.frames;
}
