// The chunk pipeline's bookkeeping and its end-of-utterance decision: token
// times per preset, pieces of unknown ids, the debounce counted in stream
// advance, candidates cleared by tokens, and one confirmation per utterance.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/EOU/EouRecognizerFixture.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

std::vector<float> audioOf(StreamingChunkSize size, const std::vector<FrameSymbols>& frames) {
  return eouStreamAudio(size, frames);
}

TEST_F(EouRecognizerTest, TokenTimesCountChunksAndFrames) {
  // ms160: frames 0 and 1 of the first chunk, and of the third.
  std::vector<FrameSymbols> frames(12);
  frames[0] = {1, 0};
  frames[1] = {2, 0};
  frames[4] = {4, 0};
  frames[5] = {kUnnamedToken, 0};
  auto& eou = load();
  eou.process(pcmBuffer(audioOf(StreamingChunkSize::ms160, frames)));
  EXPECT_EQ(eou.getTokenTimestampsMs(), (std::vector<std::int64_t>{0, 40, 160, 200}));
  EXPECT_EQ(eou.getRawTokenStrings(), (std::vector<std::string>{"\u2581hello", "\u2581world", "\u2581how", "<id:61>"}));
  EXPECT_EQ(eou.getPartialTranscript(), "hello world how");

  // 80 ms frames with the longer presets.
  for (auto size : {StreamingChunkSize::ms320, StreamingChunkSize::ms1280}) {
    std::vector<FrameSymbols> longer(40);
    longer[3] = {1, 2};
    longer[17] = {4, 0};
    EouScriptOptions options;
    options.chunkSize = size;
    auto& other = load(options);
    auto audio = audioOf(size, longer);
    audio.resize(static_cast<std::size_t>(chunkSamples(size) + 4 * shiftSamples(size)), 0.0f);
    other.process(pcmBuffer(audio));
    EXPECT_EQ(other.getTokenTimestampsMs(), (std::vector<std::int64_t>{240, 240, 1360})) << durationMs(size);
  }
}

struct Debounce {
  StreamingChunkSize size;
  std::int64_t debounceMs;
  std::int64_t confirmingChunk;
  std::int64_t timeMs;
};

TEST_F(EouRecognizerTest, AnEndOfUtteranceIsConfirmedAfterTheDebounceOfStreamAdvance) {
  // A token in chunk 0, the end of utterance alone in chunk 2.
  const Debounce cases[] = {{StreamingChunkSize::ms160, 1280, 18, 1520},
                            {StreamingChunkSize::ms320, 1280, 6, 2240},
                            {StreamingChunkSize::ms1280, 1280, 3, 5120},
                            {StreamingChunkSize::ms160, 0, 2, 240},
                            {StreamingChunkSize::ms160, -5, 2, 240},
                            {StreamingChunkSize::ms160, 81, 4, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(durationMs(c.size)) + " ms chunks, debounce " + std::to_string(c.debounceMs));
    const std::int64_t valid = validOutputLen(c.size);
    std::vector<FrameSymbols> frames(static_cast<std::size_t>(valid * 3));
    frames[1] = {1, 0};
    frames[static_cast<std::size_t>(2 * valid)] = {kEouSymbol, 0};
    auto audio = audioOf(c.size, frames);
    EouScriptOptions options;
    options.chunkSize = c.size;
    auto& eou = load(options, false, c.debounceMs);
    std::vector<std::string> confirmed;
    eou.setEouCallback([&](const std::string& text) { confirmed.push_back(text); });

    // Up to the chunk before the confirming one: nothing.
    audio.resize(static_cast<std::size_t>(chunkSamples(c.size) + (c.confirmingChunk - 1) * shiftSamples(c.size)), 0.0f);
    eou.process(pcmBuffer(audio));
    EXPECT_EQ(eou.processedChunks(), c.confirmingChunk);
    EXPECT_FALSE(eou.eouDetected());
    EXPECT_TRUE(confirmed.empty());

    const std::vector<float> more(static_cast<std::size_t>(shiftSamples(c.size)), 0.0f);
    eou.process(pcmBuffer(more));
    EXPECT_TRUE(eou.eouDetected());
    EXPECT_EQ(confirmed, std::vector<std::string>{"hello"});
    EXPECT_EQ(eou.getEouTimestampsMs(), std::vector<std::int64_t>{c.timeMs});
    EXPECT_TRUE(logged(platform::LogLevel::info, "EOU confirmed at chunk " + std::to_string(c.confirmingChunk) + " (" +
                                                     std::to_string(c.timeMs) + "ms)"));
    // Silence goes on: no second confirmation.
    eou.process(pcmBuffer(std::vector<float>(static_cast<std::size_t>(shiftSamples(c.size)) * 20, 0.0f)));
    EXPECT_EQ(confirmed.size(), 1u);
  }
}

TEST_F(EouRecognizerTest, EveryUtteranceOfAStreamIsConfirmedOnce) {
  std::vector<FrameSymbols> frames(100);
  frames[1] = {1, 0};
  frames[4] = {kEouSymbol, 0};   // chunk 2
  frames[10] = {kEouSymbol, 0};  // chunk 5: same utterance, already pending
  frames[50] = {12, 0};          // chunk 25: "bye" re-arms
  frames[54] = {kEouSymbol, 0};  // chunk 27
  frames[60] = {kEouSymbol, 0};  // chunk 30
  auto& eou = load();
  std::vector<std::string> confirmed;
  eou.setEouCallback([&](const std::string& text) {
    EXPECT_TRUE(recognizer->eouDetected());
    confirmed.push_back(text);
  });
  eou.process(pcmBuffer(audioOf(StreamingChunkSize::ms160, frames)));
  EXPECT_EQ(confirmed, (std::vector<std::string>{"hello", "hello bye"}));
  // Chunk 2 + 16 and chunk 27 + 16, at the stream position after each.
  EXPECT_EQ(eou.getEouTimestampsMs(), (std::vector<std::int64_t>{1520, 3520}));
  EXPECT_EQ(loggedContaining("EOU confirmed").size(), 2u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "EOU confirmed at chunk 43 (3520ms)"));
  EXPECT_TRUE(eou.eouDetected());

  eou.reset();
  EXPECT_FALSE(eou.eouDetected());
  EXPECT_TRUE(eou.getEouTimestampsMs().empty());
}

TEST_F(EouRecognizerTest, TokensClearACandidateAndOnlyATokenFreeChunkStartsOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, FrameSymbols>> marks;
  };
  const Case cases[] = {
      // The end of utterance follows a token in the same chunk: ignored.
      {"after a token", {{0, {1, 0}}, {1, {kEouSymbol, 0}}}},
      // A pending candidate cleared by a token 15 chunks later; none after.
      {"cleared", {{0, {1, 0}}, {4, {kEouSymbol, 0}}, {34, {2, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameSymbols> frames(90);
    for (const auto& [frame, symbols] : c.marks) frames[frame] = symbols;
    auto& eou = load();
    eou.process(pcmBuffer(audioOf(StreamingChunkSize::ms160, frames)));
    EXPECT_FALSE(eou.eouDetected());
    EXPECT_TRUE(eou.getEouTimestampsMs().empty());
  }
}

TEST_F(EouRecognizerTest, ASilentChunkChangesOnlyTheCachesAndCounters) {
  auto& eou = load();
  int calls = 0;
  eou.setPartialCallback([&](const std::string&) { ++calls; });
  eou.setEouCallback([&](const std::string&) { ++calls; });
  eou.process(pcmBuffer(std::vector<float>(2560, 0.0f)));
  EXPECT_EQ(eou.processedChunks(), 1);
  EXPECT_EQ(eou.totalSamplesProcessed(), 1280);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(eou.getTokenTimestampsMs().empty());
  // The encoder saw its caches renewed: the stream goes on at frame 2.
  std::vector<FrameSymbols> frames(8);
  frames[4] = {1, 0};
  const auto audio = audioOf(StreamingChunkSize::ms160, frames);
  eou.process(pcmBuffer(std::span<const float>(audio).subspan(2560)));
  EXPECT_EQ(eou.getPartialTranscript(), "hello");
  EXPECT_EQ(eou.getTokenTimestampsMs(), std::vector<std::int64_t>{160});
}

}  // namespace
