// The streaming sample buffer behaves as a plain list consumed from its
// front, across its bulk compactions.

#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingSampleBuffer.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro;

namespace {

// Runs 3000 random steps against a std::vector reference: appends of numbered samples, appends of
// up to 299 zeros, and consume and front of up to 2999. The fixed seed makes any failure
// repeatable.
TEST(StreamingSampleBuffer, MatchesAListConsumedFromItsFront) {
  std::mt19937 random(11);
  StreamingSampleBuffer buffer;
  std::vector<float> model;
  float next = 1;
  for (int step = 0; step < 3000; ++step) {
    // Counts often exceed the buffer's size, so consume and front must clamp to it, as the
    // reference does with std::min.
    const auto count = static_cast<std::size_t>(random() % 3000);
    switch (random() % 4) {
      case 0: {
        std::vector<float> samples(count);
        // Distinct increasing values make any dropped, repeated or reordered sample visible in the
        // comparison.
        for (auto& sample : samples) sample = next++;
        buffer.append(samples);
        model.insert(model.end(), samples.begin(), samples.end());
        break;
      }
      case 1:
        buffer.appendZeros(count / 10);
        model.insert(model.end(), count / 10, 0.0f);
        break;
      case 2:
        buffer.consume(count);
        model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(std::min(count, model.size())));
        break;
      default:
        ASSERT_EQ(buffer.front(count),
                  std::vector<float>(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(std::min(count, model.size()))));
    }
    ASSERT_EQ(buffer.size(), model.size());
  }
  // After clear the buffer is empty, and front on an empty buffer returns no samples.
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_TRUE(buffer.front(10).empty());
}

}  // namespace
