// The LS-EEND feature provider: chunks against the features computed from
// the whole audio, masks and warm-up, draining, snapshots and rollback.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDFeatureProvider.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "tests/TessaroAudio/Diarizer/LS-EEND/ScriptedLSEEND.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaro;

namespace {

const LSEENDMetadata m = test::smallMetadata();
// 80 × (7 + 3 × 10) + 128 = 3088.
constexpr int64_t flushSamples = 80 * (7 + 3 * 10) + 128;

std::vector<float> expectedChunk(const std::vector<float>& stream, int64_t chunk) {
  // Chunk k starts at mel frame 100k and spans 105 frames of 16 values. For example, chunk 2
  // covers floats 3200 to 4880, which is 1680 floats.
  const auto first = static_cast<std::size_t>(chunk * 100 * 16);
  return {stream.begin() + static_cast<std::ptrdiff_t>(first),
          stream.begin() + static_cast<std::ptrdiff_t>(first + 105 * 16)};
}

std::vector<float> maskOf(const LSEENDInput& input) { return input.decoderMask().floatValues(); }

}  // namespace

TEST(LSEENDFeatureProviderTest, ChunksMatchTheWholeAudiosFeaturesInAnyPieceSizes) {
  const auto audio = test::seededNoise(45000);
  const auto stream = test::expectedMelStream(m, audio, flushSamples + 8000);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    LSEENDFeatureProvider provider(m);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> size(1, 9000);
    int64_t chunk = 0;
    const auto check = [&](LSEENDInput* input) {
      EXPECT_EQ(input->melFeatures().floatValues(), expectedChunk(stream, chunk)) << chunk;
      std::vector<float> mask(10, 1.0f);
      // Only the first chunk masks its first three frames, matching its warm-up of 3.
      if (chunk == 0) mask[0] = mask[1] = mask[2] = 0.0f;
      EXPECT_EQ(maskOf(*input), mask);
      EXPECT_EQ(input->warmupFrames, chunk == 0 ? 3 : 0);
      ++chunk;
    };
    for (std::size_t at = 0; at < audio.size();) {
      const std::size_t n = std::min(size(generator), audio.size() - at);
      provider.enqueueAudio(std::span<const float>(audio).subspan(at, n), std::nullopt, seed == 2);
      at += n;
      while (auto* input = provider.emitNextChunk()) check(input);
      // Checked after every piece, so readyChunks never goes below zero at any point in the
      // stream.
      EXPECT_GE(provider.readyChunks(), 0);
    }
    // 45,000 samples plus 64 of left padding make 5 whole chunks of 8000 with context.
    EXPECT_EQ(chunk, 5);
    provider.drainRightContextWithSilence(true);
    while (auto* input = provider.emitNextChunk()) check(input);
    // 128 + 45,000 + 3,088 samples of silence, padded to 7 whole audio chunks.
    EXPECT_EQ(chunk, 7);
    // What stays unread is the audio context, all silence.
    const auto snapshot = provider.takeSnapshot();
    // 256 - 80 = 176 floats stay unread.
    EXPECT_EQ(snapshot.audioQueue.unreadFloats(), 256 - 80);
    for (auto at = snapshot.audioQueue.head; at < static_cast<int64_t>(snapshot.audioQueue.buffer.size()); ++at)
      EXPECT_EQ(snapshot.audioQueue.buffer[static_cast<std::size_t>(at)], 0.0f);
  }
}

TEST(LSEENDFeatureProviderTest, ShortStreamsWaitForTheDrain) {
  LSEENDFeatureProvider provider(m);
  // 3000 samples are less than one chunk, so nothing is ready.
  provider.enqueueAudio(test::seededNoise(3000), 8000.0, true);
  EXPECT_EQ(provider.readyChunks(), 0);
  EXPECT_EQ(provider.emitNextChunk(), nullptr);
  // Empty audio with a rate adds nothing.
  provider.enqueueAudio(std::vector<float>{}, 44100.0, true);
  EXPECT_EQ(provider.emitNextChunk(), nullptr);
  provider.drainRightContextWithSilence(false);
  EXPECT_EQ(provider.readyChunks(), 0);  // not yet turned into mel frames
  auto* input = provider.emitNextChunk();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->warmupFrames, 3);
  // The short stream gives exactly one chunk.
  EXPECT_EQ(provider.emitNextChunk(), nullptr);
}

TEST(LSEENDFeatureProviderTest, WithoutDelayEveryChunkIsValid) {
  LSEENDMetadata noDelay = m;
  // With no delay there is nothing to warm up, so no frame is masked.
  noDelay.convDelay = 0;
  LSEENDFeatureProvider provider(noDelay);
  provider.enqueueAudio(test::seededNoise(30000));
  provider.drainRightContextWithSilence(true);
  int chunks = 0;
  while (auto* input = provider.emitNextChunk()) {
    EXPECT_EQ(input->warmupFrames, 0);
    EXPECT_EQ(maskOf(*input), std::vector<float>(10, 1.0f));
    ++chunks;
  }
  // After the drain, 30000 samples make 4 chunks.
  EXPECT_EQ(chunks, 4);
}

TEST(LSEENDFeatureProviderTest, RollbackRestoresTheStreamAndOptionallyTheState) {
  const auto audio = test::seededNoise(40000);
  for (bool keepingState : {false, true}) {
    LSEENDFeatureProvider provider(m);
    provider.enqueueAudio(std::span<const float>(audio).first(20000));
    ASSERT_NE(provider.emitNextChunk(), nullptr);
    auto before = provider.takeSnapshot();
    const auto melBefore = before.melQueue;
    const auto cmnBefore = before.cmnMean;

    // Stand-in for a prediction: the state changes.
    provider.emitNextChunk()->modifyState([](LSEENDState& state) { state.encRetScale.setValue(0, 42.0); });
    provider.enqueueAudio(std::span<const float>(audio).subspan(20000));
    // Rollback always restores the queues and mean. The model state is restored only when
    // keepingState is false.
    provider.rollback(std::move(before), keepingState);

    auto after = provider.takeSnapshot();
    EXPECT_EQ(after.melQueue, melBefore);
    EXPECT_EQ(after.cmnMean, cmnBefore);
    // The snapshot was taken before the change, so a restored state reads 0.0.
    EXPECT_EQ(after.state.encRetScale.value(0), keepingState ? 42.0 : 0.0);
    // The stream goes on from the snapshot: the next chunk is the second one.
    auto* input = provider.emitNextChunk();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->warmupFrames, 0);
  }
}

TEST(LSEENDFeatureProviderTest, ResetStartsAFreshStreamAndState) {
  const auto audio = test::seededNoise(20000);
  LSEENDFeatureProvider provider(m);
  provider.enqueueAudio(audio);
  const auto first = provider.emitNextChunk()->melFeatures().floatValues();
  provider.emitNextChunk();
  provider.takeSnapshot();
  provider.copyState().encRetScale.setValue(0, 5.0);  // a copy: the provider's own state is untouched
  provider.reset();
  EXPECT_EQ(provider.copyState().encRetScale.value(0), 0.0);
  provider.enqueueAudio(audio);
  auto* input = provider.emitNextChunk();
  ASSERT_NE(input, nullptr);
  // A reset stream gives the same first chunk again, warm-up included.
  EXPECT_EQ(input->melFeatures().floatValues(), first);
  EXPECT_EQ(input->warmupFrames, 3);
}

TEST(LSEENDFeatureProviderTest, AChunkThatDoesNotFitIsRefusedBeforeItIsConsumed) {
  // A stream of another geometry restored into this provider.
  LSEENDMetadata wide = m;
  wide.contextSize = 8;
  LSEENDFeatureProvider other(wide);
  other.enqueueAudio(test::seededNoise(30000), std::nullopt, true);
  auto foreign = other.takeSnapshot();
  // Only the state matches this provider; the queued audio and mel frames come from the wider
  // geometry.
  foreign.state = LSEENDState(m);
  LSEENDFeatureProvider provider(m, std::move(foreign));
  const int64_t ready = provider.readyChunks();
  ASSERT_GT(ready, 0);
  try {
    provider.emitNextChunk();
    ADD_FAILURE() << "accepted";
  } catch (const LSEENDError& error) {
    EXPECT_EQ(error.kind(), LSEENDError::Kind::invalidInputSize);
    // The foreign chunk holds 1712 floats, where this geometry expects 105 × 16 = 1680.
    EXPECT_STREQ(error.what(), "Input size mismatch: new=1712 expected=1680");
  }
  // After the refusal, the same number of chunks are still ready.
  EXPECT_EQ(provider.readyChunks(), ready);
}
