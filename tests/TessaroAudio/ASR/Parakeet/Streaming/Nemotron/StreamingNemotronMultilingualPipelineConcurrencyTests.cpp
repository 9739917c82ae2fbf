// The multilingual pipeline's threads: the look-ahead encoder runs beside
// decoding while getters read the recognizer, and two recognizers decode
// from one model folder at once. Also run under ThreadSanitizer.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessaro::test {
namespace {

std::int64_t busyLabel(std::int64_t chunk, std::int64_t frame) {
  // Only even frames carry a word: chunk 1, frame 2 gives 1 + (7 + 2) % 12 = 10.
  return frame % 2 == 0 ? 1 + (chunk * 7 + frame) % 12 : 0;
}

class MultilingualPipelineConcurrencyTest : public MultilingualDecodingTest {};

TEST_F(MultilingualPipelineConcurrencyTest, TheLookAheadRunsBesideDecodingAndReaders) {
  DecodingScript script;
  script.label = busyLabel;
  // The delay keeps each encoder prediction running long enough to overlap the decoding beside it.
  script.encoderDelay = std::chrono::microseconds(500);
  // The variable is set in this reference load, whose outcome the threaded run below must equal.
  loadDecoding(script, kSpeculativeStems, {{"TESSAROAUDIO_DISABLE_TRIPLE_STAGE", ""}});
  const StreamOutcome serial = run(toneChunks(6));

  auto& asr = loadDecoding(script, kSpeculativeStems);
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> reads{0};
  // Calls the getters in a loop during the whole stream, so they run while the look-ahead encoder
  // and the decoder are busy.
  std::thread reader([&] {
    while (!done.load()) {
      (void)asr.getPartialTranscript();
      (void)asr.getTokenTimings();
      (void)asr.processedChunks();
      (void)asr.decNanos();
      ++reads;
    }
  });
  std::vector<std::string> partials;
  asr.setPartialCallback([&](const std::string& text) { partials.push_back(text); });
  const auto samples = toneChunks(6);
  // Two chunks per call, so each call has a next chunk to encode ahead.
  for (std::size_t start = 0; start < samples.size(); start += 2 * 17920)
    asr.process(std::span(samples).subspan(start, std::min<std::size_t>(2 * 17920, samples.size() - start)));
  const auto finished = asr.finishWithTokenTimings();
  done = true;
  reader.join();
  StreamOutcome outcome = snapshot();
  outcome.text = finished.text;
  outcome.timings = finished.timings;
  outcome.tokens.clear();
  EXPECT_EQ(outcome, serial);
  // Every chunk carries words, so the callback fires once per chunk: six times.
  EXPECT_EQ(partials.size(), 6u);
  EXPECT_GT(reads.load(), 0);
}

TEST_F(MultilingualPipelineConcurrencyTest, TwoRecognizersDecodeFromOneFolderAtOnce) {
  DecodingScript script;
  script.label = busyLabel;
  loadDecoding(script, kSpeculativeStems);
  const StreamOutcome alone = run(toneChunks(4));
  const auto modelFolder = folder / ("models-" + set.prefix);

  // Two recognizers load their models from the same folder.
  StreamingNemotronMultilingualAsrManager first(std::nullopt, environment);
  StreamingNemotronMultilingualAsrManager second(std::nullopt, environment);
  first.loadModels(modelFolder);
  second.loadModels(modelFolder);
  std::string texts[2];
  // The second recognizer decodes on a worker thread while the first decodes on this one.
  std::thread worker([&] {
    second.process(toneChunks(4));
    texts[1] = second.finish();
  });
  first.process(toneChunks(4));
  texts[0] = first.finish();
  worker.join();
  EXPECT_EQ(texts[0], alone.text);
  EXPECT_EQ(texts[1], alone.text);
  // Each recognizer's encoder cache and decoder state match the single run.
  EXPECT_EQ(first.streamState()->cacheLen.value(0), alone.cacheLen);
  EXPECT_EQ(second.streamState()->hState.values(), alone.h);
}

}  // namespace
}  // namespace tessaro::test
