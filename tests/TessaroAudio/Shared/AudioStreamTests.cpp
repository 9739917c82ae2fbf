/*
 * Tests AudioStream, which buffers written samples and cuts them into chunks of a set duration
 * every skip interval, handing each to a bound callback or holding it for readChunkIfAvailable.
 * The `stream` helper builds the common 16 kHz setup starting at t0, and Delivered records each
 * chunk with its start time. Ramp values let each test trace which sample indices a chunk holds,
 * while start times show how the clock moves under overflow, startup strategies and timestamped
 * writes.
 */
#include "TessaroAudio/Shared/AudioStream.h"
#include "tests/support/TimeLimit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>

#include "tests/TessaroAudio/Shared/AudioTestSignals.h"

using namespace tessaro;
using Chunking = AudioStreamChunkingStrategy;
using Startup = AudioStreamStartupStrategy;

namespace {

// A nonzero start time, so shifts such as t0 − 0.15 stay visible in the chunk start times.
constexpr double t0 = 10.0;

// 1 s chunks every 0.5 s at 16 kHz with a buffer of 1.5 s.
AudioStream stream(Startup startup, Chunking chunking = Chunking::useFixedSkip) {
  // At 16000 Hz this gives chunks of 16000, a skip of 8000 and a default capacity of 24000
  // samples.
  return AudioStream(1.0, 0.5, t0, chunking, startup, 16000);
}

using tessaro::test::ramp;

struct Delivered {
  std::vector<AudioStream::Chunk> chunks;
  // The callback captures this, so it must not run once the Delivered object is gone.
  void attach(AudioStream& stream) {
    stream.bind([this](const std::vector<float>& chunk, double start) { chunks.push_back({chunk, start}); });
  }
};

}  // namespace

TEST(AudioStream, DerivedSizes) {
  auto s = stream(Startup::waitForFullChunk);
  EXPECT_EQ(s.chunkSize(), 16000);
  EXPECT_EQ(s.skipSize(), 8000);
  EXPECT_EQ(s.overlapSize(), 8000);
  EXPECT_DOUBLE_EQ(s.chunkOverlap(), 0.5);
  // The default capacity, 24000 samples: 40000 in one write keep the newest 24000.
  Delivered out;
  out.attach(s);
  // Capacity 24000 keeps samples 16000…39999, which make chunks 16000…31999 and 24000…39999.
  s.write(ramp(40000));
  ASSERT_EQ(out.chunks.size(), 2u);
  EXPECT_EQ(out.chunks[0].chunk.front(), 16000.0f);

  // Without a skip, the skip equals the chunk size (2000 samples here), so chunks do not overlap.
  AudioStream noOverlap(0.25, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 8000);
  EXPECT_EQ(noOverlap.skipSize(), noOverlap.chunkSize());
}

TEST(AudioStream, RejectsImpossibleParameters) {
  // Returns the kind of the AudioStreamError thrown; if nothing is thrown it records a failure and
  // returns a placeholder kind.
  auto kindOf = [](auto make) {
    try {
      make();
    } catch (const AudioStreamError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "no error";
    return AudioStreamError::Kind::bufferTooSmall;
  };
  EXPECT_EQ(kindOf([] { AudioStream(1.0, 1.5); }), AudioStreamError::Kind::invalidChunkSkip);
  EXPECT_EQ(kindOf([] { AudioStream(1.0, 0.00001); }), AudioStreamError::Kind::invalidChunkSkip);
  EXPECT_EQ(kindOf([] { AudioStream(0.00001); }), AudioStreamError::Kind::invalidChunkDuration);
  // A last argument of 0.9 with 1 s chunks is expected to fail as bufferTooSmall.
  EXPECT_EQ(kindOf([] { AudioStream(1.0, 0.5, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000, 0.9); }),
            AudioStreamError::Kind::bufferTooSmall);
}

TEST(AudioStream, StartSilentDeliversAfterOneSkipWithLeadingZeros) {
  // startSilent counts one skip of zeros as already held, so the 8000th real sample completes a
  // chunk: 8000 zeros, then 1…8000, starting half a second before t0 at 9.5.
  auto s = stream(Startup::startSilent);
  Delivered out;
  out.attach(s);
  s.write(ramp(7999, 1));
  EXPECT_TRUE(out.chunks.empty());
  s.write(ramp(1, 8000));
  ASSERT_EQ(out.chunks.size(), 1u);
  const auto& chunk = out.chunks[0].chunk;
  ASSERT_EQ(chunk.size(), 16000u);
  EXPECT_TRUE(std::all_of(chunk.begin(), chunk.begin() + 8000, [](float v) { return v == 0; }));
  EXPECT_EQ(chunk[8000], 1.0f);
  EXPECT_EQ(chunk.back(), 8000.0f);
  EXPECT_DOUBLE_EQ(out.chunks[0].chunkStartTime, 9.5);
}

TEST(AudioStream, FixedSkipDeliversEveryStepOfALargeWrite) {
  auto s = stream(Startup::waitForFullChunk);
  Delivered out;
  out.attach(s);
  // 24000 samples are one chunk plus one skip, so two chunks arrive from a single write; the
  // 8000-sample overlap stays held.
  s.write(ramp(24000));
  ASSERT_EQ(out.chunks.size(), 2u);
  EXPECT_DOUBLE_EQ(out.chunks[0].chunkStartTime, t0);
  EXPECT_DOUBLE_EQ(out.chunks[1].chunkStartTime, t0 + 0.5);
  EXPECT_EQ(out.chunks[1].chunk.front(), 8000.0f);
  EXPECT_EQ(out.chunks[1].chunk.back(), 23999.0f);
  // 8000 samples stay: 8000 more complete the next chunk.
  s.write(ramp(8000, 24000));
  ASSERT_EQ(out.chunks.size(), 3u);
  EXPECT_DOUBLE_EQ(out.chunks[2].chunkStartTime, t0 + 1.0);
  EXPECT_EQ(out.chunks[2].chunk.front(), 16000.0f);
}

TEST(AudioStream, OverflowKeepsTheNewestAndMovesTheClock) {
  auto s = stream(Startup::waitForFullChunk);
  Delivered out;
  out.attach(s);
  // 16000 samples beyond capacity are dropped, which moves the clock 16000 / 16000 = 1.0 s, so the
  // first chunk starts at t0 + 1.0.
  s.write(ramp(40000));
  ASSERT_EQ(out.chunks.size(), 2u);
  EXPECT_DOUBLE_EQ(out.chunks[0].chunkStartTime, t0 + 1.0);
  EXPECT_DOUBLE_EQ(out.chunks[1].chunkStartTime, t0 + 1.5);
  EXPECT_EQ(out.chunks[0].chunk.front(), 16000.0f);
  EXPECT_EQ(out.chunks[1].chunk.back(), 39999.0f);
  EXPECT_FALSE(s.hasNewChunk());
  s.write(ramp(8000, 40000));
  ASSERT_EQ(out.chunks.size(), 3u);
  EXPECT_DOUBLE_EQ(out.chunks[2].chunkStartTime, t0 + 2.0);
}

TEST(AudioStream, RampUpGrowsTheFirstChunks) {
  auto s = stream(Startup::rampUpChunkSize);
  Delivered out;
  out.attach(s);
  // rampUpChunkSize delivers a half chunk after 8000 samples and a full one after 16000, both from
  // t0; only then does the fixed skip move starts to t0 + 0.5.
  s.write(ramp(8000));
  s.write(ramp(8000, 8000));
  s.write(ramp(8000, 16000));
  ASSERT_EQ(out.chunks.size(), 3u);
  EXPECT_EQ(out.chunks[0].chunk.size(), 8000u);
  EXPECT_EQ(out.chunks[1].chunk.size(), 16000u);
  EXPECT_DOUBLE_EQ(out.chunks[0].chunkStartTime, t0);
  EXPECT_DOUBLE_EQ(out.chunks[1].chunkStartTime, t0);
  EXPECT_EQ(out.chunks[2].chunk.size(), 16000u);
  EXPECT_DOUBLE_EQ(out.chunks[2].chunkStartTime, t0 + 0.5);
}

TEST(AudioStream, MostRecentDeliversOnlyTheNewestChunk) {
  auto s = stream(Startup::waitForFullChunk, Chunking::useMostRecent);
  Delivered out;
  out.attach(s);
  // Only the last 16000 of the 24000 held samples (24000…39999) arrive: 1.0 s of drop plus 0.5 s
  // gives t0 + 1.5.
  s.write(ramp(40000));
  ASSERT_EQ(out.chunks.size(), 1u);
  EXPECT_EQ(out.chunks[0].chunk.size(), 16000u);
  EXPECT_EQ(out.chunks[0].chunk.front(), 24000.0f);
  EXPECT_DOUBLE_EQ(out.chunks[0].chunkStartTime, t0 + 1.5);
  // The overlap of 8000 stays: 8000 more complete the next chunk.
  s.write(ramp(8000, 40000));
  ASSERT_EQ(out.chunks.size(), 2u);
  EXPECT_EQ(out.chunks[1].chunk.front(), 32000.0f);
  EXPECT_DOUBLE_EQ(out.chunks[1].chunkStartTime, t0 + 2.0);
}

TEST(AudioStream, TimestampsAppendFillGapsOrReplaceTheNewest) {
  auto s = stream(Startup::waitForFullChunk);
  // Ends where the held audio would end: a plain append (samples 0…3999).
  s.write(ramp(4000, 1), t0 + 0.25);
  // Ends 0.1 s later than that: 1600 zeros first (4000…5599), then 5600…9599.
  s.write(ramp(4000, 5001), t0 + 0.6);
  // Ends at 0.5 s, before the held end: replaces from 6000 on and drops 8000…9599.
  s.write(std::vector<float>(2000, -1.0f), t0 + 0.5);
  // The three writes leave 8000 samples held; 16000 more make 24000, and the first chunk from t0
  // holds the new samples from index 8000.
  s.write(ramp(16000, 100000));
  const auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  EXPECT_DOUBLE_EQ(chunk->chunkStartTime, t0);
  EXPECT_EQ(chunk->chunk[3999], 4000.0f);
  EXPECT_EQ(chunk->chunk[4000], 0.0f);
  EXPECT_EQ(chunk->chunk[5599], 0.0f);
  EXPECT_EQ(chunk->chunk[5600], 5001.0f);
  EXPECT_EQ(chunk->chunk[5999], 5400.0f);
  EXPECT_EQ(chunk->chunk[6000], -1.0f);
  EXPECT_EQ(chunk->chunk[7999], -1.0f);
  EXPECT_EQ(chunk->chunk[8000], 100000.0f);
}

TEST(AudioStream, TimestampBeforeTheBufferMovesItsStartBack) {
  auto s = stream(Startup::waitForFullChunk);
  // 4000 samples ending 0.1 s after the stream start begin 0.15 s before it:
  // the buffer start moves back to hold them.
  s.write(ramp(4000), t0 + 0.1);
  // 12000 more samples complete a chunk starting at the moved-back start.
  s.write(ramp(12000, 4000));
  const auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  EXPECT_DOUBLE_EQ(chunk->chunkStartTime, t0 - 0.15);
  EXPECT_EQ(chunk->chunk[0], 0.0f);
  EXPECT_EQ(chunk->chunk[15999], 15999.0f);
}

TEST(AudioStream, EmptyWriteNeitherStoresNorDelivers) {
  auto s = stream(Startup::waitForFullChunk);
  s.write(ramp(16000));
  Delivered out;
  // The chunk waiting before the callback was bound must not be delivered by an empty write.
  out.attach(s);
  s.write(std::vector<float>{});
  EXPECT_TRUE(out.chunks.empty());
  EXPECT_TRUE(s.hasNewChunk());
}

TEST(AudioStream, WithoutACallbackChunksWaitForTheReader) {
  auto s = stream(Startup::waitForFullChunk);
  s.write(ramp(24000));
  // withChunkIfAvailable hands the second chunk over as a deque and returns the callback's result.
  auto first = s.readChunkIfAvailable();
  auto second = s.withChunkIfAvailable<std::size_t, std::deque<float>>(
      [](std::deque<float> chunk, double start) {
        EXPECT_DOUBLE_EQ(start, t0 + 0.5);
        return chunk.size();
      });
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->chunkStartTime, t0);
  EXPECT_EQ(second, 16000u);
  EXPECT_FALSE(s.readChunkIfAvailable());
}

TEST(AudioStream, CallbackFailureFailsTheWriteAndKeepsLaterChunks) {
  auto s = stream(Startup::waitForFullChunk);
  int calls = 0;
  // The throw stops the write after the first chunk; the second stays pending and can be read once
  // the callback is unbound.
  s.bind([&](const std::vector<float>&, double) {
    ++calls;
    throw std::runtime_error("consumer gave up");
  });
  EXPECT_THROW(s.write(ramp(24000)), std::runtime_error);
  EXPECT_EQ(calls, 1);
  s.unbind();
  const auto waiting = s.readChunkIfAvailable();
  ASSERT_TRUE(waiting);
  EXPECT_DOUBLE_EQ(waiting->chunkStartTime, t0 + 0.5);
}

TEST(AudioStream, CallbackMayUnbindItself) {
  auto s = stream(Startup::waitForFullChunk);
  int calls = 0;
  // Unbinding inside the callback stops further delivery within the same write, so the second
  // chunk stays pending.
  s.bind([&](const std::vector<float>&, double) {
    ++calls;
    s.unbind();
  });
  s.write(ramp(24000));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(s.hasNewChunk());
}

TEST(AudioStream, TypedAndDetachedCallbacks) {
  auto s = stream(Startup::waitForFullChunk);
  std::list<float> last;
  s.bind(std::function<void(std::list<float>, double)>([&](std::list<float> chunk, double) { last = std::move(chunk); }));
  s.write(std::list<float>(16000, 0.25f));  // a sequence without contiguous storage
  EXPECT_EQ(last.size(), 16000u);

  std::mutex mutex;
  std::condition_variable done;
  std::vector<double> starts;
  // The 8000-sample overlap left from the first chunk plus 16000 new samples make two chunks;
  // detached callbacks run off the writing thread, so the test waits under the mutex with a time
  // limit.
  s.bindDetached([&](std::vector<float>, double start) {
    std::lock_guard lock(mutex);
    starts.push_back(start);
    done.notify_all();
  });
  s.write(ramp(16000));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, tolvane::test::timeLimit(std::chrono::seconds(10)), [&] { return starts.size() == 2; }));
  // Detached deliveries may arrive in any order.
  std::sort(starts.begin(), starts.end());
  EXPECT_DOUBLE_EQ(starts[0], t0 + 0.5);
  EXPECT_DOUBLE_EQ(starts[1], t0 + 1.0);
}

TEST(AudioStream, BuffersAreConvertedToTheStreamRate) {
  // 0.6 s of 48 kHz stereo becomes 9600 mono samples at 16000 Hz, enough for one 8000-sample
  // chunk, whose FFT bins are 2 Hz wide.
  AudioStream s(0.5, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
  const auto captured = MediaSampleBuffer::interleavedFloat(48000, 2, test::interleave(test::tone(1000, 48000, 0.6), 2));
  s.write(captured);
  const auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->chunk.size(), 8000u);
  EXPECT_NEAR(test::peakFrequency(chunk->chunk, 16000), 1000.0, 2.0);

  MediaSampleBuffer broken = captured;
  // Without a format description the buffer cannot be converted, and the write is expected to
  // throw AudioConverterError.
  broken.formatDescription.reset();
  EXPECT_THROW(s.write(broken), AudioConverterError);
}
