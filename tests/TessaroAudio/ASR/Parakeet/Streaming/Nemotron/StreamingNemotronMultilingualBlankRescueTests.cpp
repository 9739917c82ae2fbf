// The blank-span rescue: spans of loud rescue windows are followed over the
// decoded audio; a closed span without lexical tokens in its range is
// decoded again from a fresh state, and the words found are spliced into the
// transcript at the span's place, the stream state put back afterwards.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace tessaro::test {
namespace {

constexpr std::size_t kWindow = 1280;

// Audio of rescue windows: 'L' a loud tone, 'Q' silence.
std::vector<float> windows(const std::string& pattern) {
  std::vector<float> samples(pattern.size() * kWindow, 0.0f);
  for (std::size_t w = 0; w < pattern.size(); ++w)
    if (pattern[w] == 'L')
      for (std::size_t i = 0; i < kWindow; ++i)
        samples[w * kWindow + i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  return samples;
}

const std::string kQuietChunk(14, 'Q');

// The stream: ▁w5 at frame 1 of chunk 0 and, when `laterWord`, ▁w9 at the
// last frame of chunk 1. A re-decode (the first chunk 0 after chunk 1) finds
// ▁w8 at its frame 4 and ▁w10 at its frame 10.
std::function<std::int64_t(std::int64_t, std::int64_t)> storyLabels(bool laterWord) {
  auto seenChunkOne = std::make_shared<std::atomic<bool>>(false);
  auto redecoding = std::make_shared<std::atomic<bool>>(false);
  return [=](std::int64_t chunk, std::int64_t frame) -> std::int64_t {
    if (frame == 0) {
      if (chunk == 1 && !*redecoding) *seenChunkOne = true;
      if (chunk == 0 && *seenChunkOne) *redecoding = true;
    }
    if (*redecoding) return chunk == 0 && frame == 4 ? 8 : chunk == 0 && frame == 10 ? 10 : 0;
    if (chunk == 0 && frame == 1) return 5;
    if (chunk == 1 && frame == 13 && laterWord) return 9;
    return 0;
  };
}

class MultilingualBlankRescueTest : public MultilingualDecodingTest {
protected:
  StreamingNemotronMultilingualAsrManager& loadStory(bool laterWord, std::map<std::string, std::int64_t> failOn = {},
                                                    std::map<std::string, std::string> variables = {}) {
    DecodingScript script;
    script.label = storyLabels(laterWord);
    script.failOn = std::move(failOn);
    auto& asr = loadDecoding(script, kBareStems, variables);
    partials.clear();
    asr.setPartialCallback([this](const std::string& text) { partials.push_back(text); });
    return asr;
  }

  // Feeds one chunk at a time (no look-ahead), so spans close in a known order.
  void feed(const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks) recognizer->process(windows(chunk));
  }

  std::vector<double> startTimes() const {
    std::vector<double> starts;
    for (const auto& timing : recognizer->getTokenTimings()) starts.push_back(timing.startTime);
    return starts;
  }

  std::vector<std::string> partials;
};

TEST(MultilingualBlankRescueSettings, ReadTheThresholdAndTheSwitch) {
  const struct {
    std::optional<std::string> value;
    float threshold;
  } thresholds[]{{std::nullopt, 0.0025f}, {"0.01", 0.01f}, {"+0.5", 0.5f}, {"-1", -1.0f},
                 {" 0.01", 0.0025f},      {"0.01x", 0.0025f}, {"", 0.0025f}, {"0", 0.0f}};
  for (const auto& c : thresholds)
    EXPECT_EQ(NemotronBlankRescueSettings::parseThreshold(c.value), c.threshold) << c.value.value_or("(none)");
  const struct {
    std::optional<std::string> value;
    bool enabled;
  } switches[]{{std::nullopt, true}, {"0", true},  {"false", true}, {"No", true},  {"FALSE", true},
               {"1", false},         {"true", false}, {"", false},  {"off", false}};
  for (const auto& c : switches)
    EXPECT_EQ(NemotronBlankRescueSettings::parseEnabled(c.value), c.enabled) << c.value.value_or("(none)");
  EXPECT_FALSE((NemotronBlankRescueSettings{0.0f, true}.trackingOn()));
  EXPECT_FALSE((NemotronBlankRescueSettings{0.01f, false}.trackingOn()));
  EXPECT_TRUE((NemotronBlankRescueSettings{0.01f, true}.trackingOn()));
}

TEST(MultilingualBlankRescueSettings, LexicalContentIsLettersMarksAndDigits) {
  const struct {
    const char* text;
    bool lexical;
  } cases[]{{"\u2581", false},  {"\u2581,", false}, {"?!", false},  {"\u20ac", false}, {"", false},
            {"\u2581a", true},  {"7", true},        {"\u6771", true}, {"\u0301", true}, {"\u2581\u0e01", true}};
  for (const auto& c : cases)
    EXPECT_EQ(StreamingNemotronMultilingualAsrManager::containsLexicalContent(c.text), c.lexical) << c.text;
}

TEST_F(MultilingualBlankRescueTest, SpansOpenOnLoudWindowsAndCloseAfterTwoQuietOnes) {
  const struct {
    const char* name;
    std::vector<std::string> chunks;
    std::int64_t detected;
    bool open;
    std::string log;
  } cases[]{
      {"one loud window", {"LQQQQQQQQQQQQQ"}, 0, false, ""},
      {"loud, quiet, loud, quiet, quiet", {"LQLQQQQQQQQQQQ"}, 1, false,
       "Blank-span rescue found no lexical content in a 0.40s span at frame 0"},
      {"three windows of lead-in", {"QQQQLLQQQQQQQQ"}, 1, false,
       "Blank-span rescue found no lexical content in a 0.56s span at frame 1"},
      {"still open at the end", {"QQQQQQQQQQQLLQ"}, 0, true, ""},
      {"across chunks", {"QQQQQQQQQQQQQL", "LQQQQQQQQQQQQQ"}, 1, false,
       "Blank-span rescue found no lexical content in a 0.56s span at frame 10"},
      // 14 loud chunks pass 240,000 samples: never rescued, never counted.
      {"overflow", std::vector<std::string>(14, std::string(14, 'L')), 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodingScript script;
    auto& asr = loadDecoding(script, kBareStems);
    feed(c.chunks);
    const auto state = asr.rescueState();
    EXPECT_EQ(state.rescueFrameCursor, static_cast<std::int64_t>(14 * c.chunks.size()));
    EXPECT_EQ(asr.detectedBlankSpanCount(), c.detected);
    EXPECT_EQ(asr.blankRescueCount(), 0);
    EXPECT_EQ(state.rescueSpanOpen, c.open);
    EXPECT_FALSE(state.inBlankRescue);
    if (!c.log.empty()) {
      EXPECT_TRUE(logged(platform::LogLevel::info, c.log));
    }
    EXPECT_TRUE(asr.accumulatedTokenIds().empty());
  }
  feed({kQuietChunk, kQuietChunk});
  EXPECT_FALSE(recognizer->rescueState().rescueSpanOpen);
  EXPECT_EQ(recognizer->detectedBlankSpanCount(), 0) << "the overflowed span closed without a count";
  EXPECT_TRUE(recognizer->rescueState().rescuePreRollTail.size() == 3840);
}

TEST_F(MultilingualBlankRescueTest, ALexicalTokenInTheSpansRangeMeansItWasTranscribed) {
  // Loud windows at frames 4 and 5: the range is frames 3 to 10.
  const struct {
    std::int64_t tokenFrame;
    std::int64_t token;
    std::int64_t detected;
  } cases[]{{2, 3, 1}, {3, 3, 0}, {10, 3, 0}, {11, 3, 1}, {6, 14, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tokenFrame);
    DecodingScript script;
    auto seenChunkOne = std::make_shared<std::atomic<bool>>(false);
    script.label = [=, frame = c.tokenFrame, token = c.token](std::int64_t chunk, std::int64_t f) {
      if (chunk == 1) *seenChunkOne = true;
      return chunk == 0 && f == frame && !*seenChunkOne ? token : std::int64_t{0};
    };
    recognizer.reset();
    environment = platform::MapEnvironment(std::map<std::string, std::string>{});
    set = registerDecodingMultilingual("lexical", script);
    MultilingualFolderContents contents;
    contents.compiled = kBareStems;
    // ▁w14 is punctuation here.
    auto vocabulary = nlohmann::json::parse(multilingualVocabularyJson());
    vocabulary["14"] = "\u2581,";
    contents.vocabulary = vocabulary.dump();
    const auto modelFolder = folder / ("models-" + set.prefix);
    writeMultilingualFolder(modelFolder, set, contents);
    make().loadModels(modelFolder);
    // The chunk is decoded whole before its windows are tracked.
    feed({"QQQQLLQQQQQQQQ"});
    EXPECT_EQ(recognizer->detectedBlankSpanCount(), c.detected);
  }
}

TEST_F(MultilingualBlankRescueTest, AReDecodedSpanIsSplicedInPlaceAndTheStreamGoesOn) {
  const std::vector<std::string> chunks{kQuietChunk, "QQQLLLLQQQQQQQ"};
  loadStory(true, {}, {{"TESSAROAUDIO_DISABLE_BLANK_RESCUE", "1"}});
  feed(chunks);
  const StreamOutcome unrescued = snapshot();
  const std::int64_t chunksWithout = recognizer->chunkCount();
  EXPECT_EQ(recognizer->rescueState().rescueFrameCursor, 0) << "tracking is off";

  auto& asr = loadStory(true);
  feed(chunks);
  EXPECT_EQ(asr.accumulatedTokenIds(), (std::vector<std::int64_t>{5, 8, 10, 9}));
  // ▁w10 started after the span's end (frame 21) and is clamped to it.
  const std::vector<double> starts{1 * 0.08, 18 * 0.08, 21 * 0.08, 27 * 0.08};
  ASSERT_EQ(startTimes().size(), starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_DOUBLE_EQ(startTimes()[i], starts[i]);
  EXPECT_DOUBLE_EQ(asr.getTokenTimings()[2].endTime, 22 * 0.08);
  EXPECT_EQ(asr.detectedBlankSpanCount(), 1);
  EXPECT_EQ(asr.blankRescueCount(), 1);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Blank-span rescue recovered 2 token(s) from a 0.72s span at frame 14"));
  EXPECT_EQ(partials, (std::vector<std::string>{"w5", "w5 w9", "w5 w8 w10 w9"}));

  // The stream state is the one the stream had before the re-decode.
  StreamOutcome rescued = snapshot();
  rescued.tokens = unrescued.tokens;
  rescued.timings = unrescued.timings;
  EXPECT_EQ(rescued, unrescued);
  EXPECT_EQ(asr.chunkCount(), chunksWithout);
  EXPECT_EQ(asr.processedChunks(), 2);
  EXPECT_FALSE(asr.rescueState().inBlankRescue);

  asr.process(windows(kQuietChunk));
  EXPECT_EQ(asr.absoluteFrameBase(), 42);
  EXPECT_EQ(asr.finish(), "w5 w8 w10 w9");
}

TEST_F(MultilingualBlankRescueTest, AFailedReDecodeLeavesTheTranscriptAndStateAsTheyWere) {
  const std::vector<std::string> chunks{kQuietChunk, "QQQLLLLQQQQQQQ"};
  loadStory(true, {}, {{"TESSAROAUDIO_DISABLE_BLANK_RESCUE", "1"}});
  feed(chunks);
  const StreamOutcome unrescued = snapshot();

  // The warm-up, chunk 0, chunk 1 and the re-decode's first chunk (which
  // finds both words) make the first four encoder predictions; its second fails.
  auto& asr = loadStory(true, {{"encoder", 5}});
  feed({chunks[0]});
  EXPECT_THROW(feed({chunks[1]}), std::exception);
  EXPECT_EQ(snapshot(), unrescued);
  EXPECT_EQ(asr.detectedBlankSpanCount(), 1);
  EXPECT_EQ(asr.blankRescueCount(), 0);
  EXPECT_FALSE(asr.rescueState().inBlankRescue);
  EXPECT_FALSE(asr.rescueState().rescueSpanOpen);
  // The committed chunk left the buffer: nothing is decoded twice.
  EXPECT_EQ(asr.bufferedSampleCount() - asr.audioBufferOffset(), 0u);
  EXPECT_EQ(partials, (std::vector<std::string>{"w5", "w5 w9"}));
  EXPECT_EQ(asr.finish(), "w5 w9");
}

TEST_F(MultilingualBlankRescueTest, FinishClosesASpanStillOpen) {
  auto& asr = loadStory(false);
  feed({kQuietChunk, "QQQLLLLLLLLLLL"});
  EXPECT_TRUE(asr.rescueState().rescueSpanOpen);
  const auto finished = asr.finishWithTokenTimings();
  EXPECT_EQ(finished.text, "w5 w8 w10");
  EXPECT_EQ(asr.blankRescueCount(), 1);
  EXPECT_FALSE(asr.rescueState().rescueSpanOpen);
  // The counters and the cursor outlive the finish; reset clears them.
  asr.reset();
  EXPECT_EQ(asr.blankRescueCount(), 0);
  EXPECT_EQ(asr.rescueState().rescueFrameCursor, 0);
}

}  // namespace
}  // namespace tessaro::test
