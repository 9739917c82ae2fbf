// Audio intake of the multilingual recognizer: whole chunks with one chunk
// of look-ahead, compaction of consumed samples, finishing with the padded
// tail, and the tidying of terminal punctuation.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessaro::test {
namespace {

// One word at frame 4 of every chunk, the words cycling through 1…12; the
// English tag at frame 1 of chunk 0.
std::int64_t wordPerChunk(std::int64_t chunk, std::int64_t frame) {
  // Chunk 0 carries the language tag at frame 1 as well as its word at frame 4; frames other than
  // those two give label 0.
  if (chunk == 0 && frame == 1) return kEnglishTag;
  // Word ids repeat every twelve chunks: chunk 17 gives 1 + 17 % 12 = 6, which is the id the
  // compaction test expects from its eighteenth chunk.
  return frame == 4 ? 1 + chunk % 12 : 0;
}

// Copies the samples into channel 0 of a buffer sized to them and sets the frame length to the
// sample count, so appendAudio sees exactly samples.size() frames.
AudioPCMBuffer monoBuffer(const std::vector<float>& samples) {
  auto buffer = AudioPCMBuffer::make(AudioFormat{}, static_cast<std::uint32_t>(samples.size()));
  std::copy(samples.begin(), samples.end(), buffer->floatChannelData(0));
  buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
  return std::move(*buffer);
}

class MultilingualIntakeTest : public MultilingualDecodingTest {
protected:
  StreamingNemotronMultilingualAsrManager& loadWords() {
    DecodingScript script;
    script.label = wordPerChunk;
    return loadDecoding(script);
  }
};

TEST_F(MultilingualIntakeTest, OnlyWholeChunksAreDecoded) {
  auto& asr = loadWords();
  const auto tone = toneChunks(1);
  // 17919 samples are one short of a 17920-sample chunk, so nothing is decoded yet.
  EXPECT_EQ(asr.process(std::span(tone).first(17919)), "");
  EXPECT_EQ(asr.processedChunks(), 0);
  // The one remaining sample completes the chunk, which is then decoded.
  EXPECT_EQ(asr.process(std::span(tone).last(1)), "");
  EXPECT_EQ(asr.processedChunks(), 1);
  // No second chunk is buffered, so there is nothing to encode ahead.
  EXPECT_FALSE(asr.streamState()->prefetchedEncoded);
  // The offset moves past the consumed chunk while the samples stay buffered.
  EXPECT_EQ(asr.audioBufferOffset(), 17920u);
  EXPECT_EQ(asr.getPartialTranscript(), "w1");
}

TEST_F(MultilingualIntakeTest, TwoChunksAtOnceTakeTheSecondAsLookAhead) {
  auto& asr = loadWords();
  set.scripts.at("encoder")->clearRecords();
  // Both chunks arrive in one call; the second is encoded on another thread as look-ahead while
  // the first is decoded, and it is then used instead of being encoded again.
  asr.process(toneChunks(2));
  EXPECT_EQ(asr.processedChunks(), 2);
  const auto calls = set.scripts.at("encoder")->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  EXPECT_EQ(asr.getPartialTranscript(), "w1 w2");
}

TEST_F(MultilingualIntakeTest, ConsumedAudioIsDroppedAfterSeventeenChunks) {
  auto& asr = loadWords();
  const auto tone = toneChunks(1);
  // Sixteen chunks are consumed, yet their samples stay in the buffer behind the offset.
  for (int chunk = 1; chunk <= 16; ++chunk) asr.process(tone);
  EXPECT_EQ(asr.audioBufferOffset(), 16u * 17920);
  EXPECT_EQ(asr.bufferedSampleCount(), 16u * 17920);
  // The seventeenth chunk drops every consumed sample, which resets the offset and the buffer to
  // zero.
  asr.process(tone);
  EXPECT_EQ(asr.audioBufferOffset(), 0u);
  EXPECT_EQ(asr.bufferedSampleCount(), 0u);
  asr.process(tone);
  EXPECT_EQ(asr.processedChunks(), 18);
  // The eighteenth chunk is chunk 17, so its word is 1 + 17 % 12 = 6.
  EXPECT_EQ(asr.getTokenTimings().back().tokenId, 1 + 17 % 12);
  // Timings keep counting frames across the compaction: (17 × 14 + 4) × 0.08 = 242 × 0.08 = 19.36
  // s.
  EXPECT_DOUBLE_EQ(asr.getTokenTimings().back().startTime, (17 * 14 + 4) * 0.08);
}

TEST_F(MultilingualIntakeTest, FinishPadsTheTailToAChunk) {
  auto& asr = loadWords();
  asr.process(toneChunks(1));
  // A 100-sample tail, far short of a chunk.
  asr.process(std::vector<float>(100, 0.05f));
  // Finish pads the tail to a whole chunk and decodes it as chunk 1, which yields w2.
  const auto result = asr.finishWithTokenTimings();
  EXPECT_EQ(result.text, "w1 w2");
  EXPECT_EQ(asr.processedChunks(), 2);
  // Two chunks of 14 frames each give 28.
  EXPECT_EQ(asr.absoluteFrameBase(), 28);
  EXPECT_EQ(asr.bufferedSampleCount(), 0u);
  ASSERT_EQ(result.timings.size(), 2u);
  // The word sits at frame 4 of chunk 1, which is 18 frames × 0.08 = 1.44 s.
  EXPECT_DOUBLE_EQ(result.timings[1].startTime, 18 * 0.08);
  // Finishing clears the token timings it returned.
  EXPECT_TRUE(asr.getTokenTimings().empty());
  EXPECT_EQ(asr.lastDecodeStats(), (StreamingNemotronMultilingualAsrManager::DecodeStats{3, "en", 2}));
}

TEST_F(MultilingualIntakeTest, ASecondFinishReturnsEmptyTextAndTheStreamGoesOn) {
  auto& asr = loadWords();
  asr.setAppendTerminalPunctuation(true);
  asr.process(toneChunks(1));
  // With the option on, the transcript is capitalised and given a full stop.
  EXPECT_EQ(asr.finish(), "W1.");
  // Nothing new was buffered, so the second finish decodes nothing and returns empty text.
  EXPECT_EQ(asr.finish(), "");
  EXPECT_EQ(asr.processedChunks(), 1);
  asr.process(toneChunks(1));
  // The word id follows the chunk count, which carries on past the finish, and the language found
  // in the first stream is still reported.
  EXPECT_EQ(asr.finish(), "W2.");
  EXPECT_EQ(asr.detectedLanguage(), "en");
}

TEST_F(MultilingualIntakeTest, FinishDecodesEveryWholeBufferedChunk) {
  auto& asr = loadWords();
  // appendAudio only buffers: 2.5 × 17920 = 44800 samples and no decoding.
  asr.appendAudio(monoBuffer(toneChunks(2.5)));
  EXPECT_EQ(asr.processedChunks(), 0);
  // Finish decodes the two whole chunks and then the padded half chunk.
  EXPECT_EQ(asr.finish(), "w1 w2 w3");
  EXPECT_EQ(asr.processedChunks(), 3);
}

TEST_F(MultilingualIntakeTest, AFailedFinalChunkKeepsTheBufferAsItWas) {
  DecodingScript script;
  script.label = wordPerChunk;
  // The warm-up, chunk 1, then the final chunk.
  script.failOn = {{"encoder", 3}};
  auto& asr = loadDecoding(script);
  asr.process(toneChunks(1));
  asr.process(std::vector<float>(100, 0.05f));
  // The third encoder prediction is the padded final chunk.
  EXPECT_ANY_THROW(asr.finish());
  // The failed finish left the 100-sample tail unconsumed.
  EXPECT_EQ(asr.bufferedSampleCount() - asr.audioBufferOffset(), 100u);
  // Only prediction 3 fails, so the retry decodes the same tail.
  EXPECT_EQ(asr.finish(), "w1 w2");
}

TEST_F(MultilingualIntakeTest, NothingIsBufferedBeforeModelsAreLoaded) {
  // A recognizer with no models loaded.
  auto& asr = make();
  const auto tone = toneChunks(1);
  try {
    asr.process(tone);
    ADD_FAILURE() << "no error";
  } catch (const ASRError& error) {
    EXPECT_EQ(error.kind(), ASRError::Kind::notInitialized);
  }
  // process refused the audio before buffering any of it.
  EXPECT_EQ(asr.bufferedSampleCount(), 0u);
  EXPECT_THROW(asr.finish(), ASRError);
  EXPECT_EQ(asr.getPartialTranscript(), "");
  // appendAudio, unlike process, buffers audio before any model is loaded.
  asr.appendAudio(monoBuffer(tone));
  EXPECT_EQ(asr.bufferedSampleCount(), 17920u);
}

TEST_F(MultilingualIntakeTest, APartialTranscriptRecordsTheLanguage) {
  auto& asr = loadWords();
  asr.process(toneChunks(1));
  EXPECT_EQ(asr.getPartialTranscript(), "w1");
  EXPECT_EQ(asr.detectedLanguage(), "en");
}

TEST(MultilingualTidyPunctuation, Table) {
  // Each case gives the text, the language and the expected result. Without a language, or with
  // one the code does not match (the upper-case "ZH"), a full stop is added. zh-Hans and ja get
  // U+3002. A closing ?, … or U+FF01 is kept as it is. Surrounding whitespace, including a
  // trailing newline, is trimmed, and the first letter is upper-cased (é to É). Text that is empty
  // or only whitespace comes back unchanged.
  const std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> cases{
      {"hello world", std::nullopt, "Hello world."},
      {"hello world", "zh-Hans", "Hello world\u3002"},
      {"hello world", "ja", "Hello world\u3002"},
      {"hello world", "ZH", "Hello world."},
      {"  is it?  ", "en", "Is it?"},
      {"wait\u2026", std::nullopt, "Wait\u2026"},
      {"\u4f60\u597d\uff01", "zh", "\u4f60\u597d\uff01"},
      {"\u00e9t\u00e9\n", "fr", "\u00c9t\u00e9."},
      {"  \n ", std::nullopt, "  \n "},
      {"", std::nullopt, ""},
  };
  // The streamed text names the failing case.
  for (const auto& [text, language, expected] : cases)
    EXPECT_EQ(StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(text, language), expected) << text;
}

}  // namespace
}  // namespace tessaro::test
