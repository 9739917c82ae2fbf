/*
 * Exercises dual-decode arbitration. chooseDualDecodePlan picks plan A, B or C from figures,
 * dualDecodeFigures reduces three probe tallies to token counts, mean confidences, counts relative
 * to A and C's agreement with A, and dualDecodeProbeLogLine prints them. The fixture installs a
 * capturing system log so tests can look for the probe line. The end-to-end cases run
 * ChunkProcessor over synthetic oracle speech, or over a recording worker, and check the tokens,
 * the progress reports and the request of the final chunk.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/DualDecodeArbitration.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// The confidence an empty tally reports, as the checks on dualDecodeFigures({}, …) below show.
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// Builds figures by hand; when nA is 0 the ratios keep their defaults instead of dividing by zero.
// Example: nA 20 and nB 18 give ratioB 0.9.
DualDecodeFigures figures(int64_t nA, int64_t nB, int64_t nC, float confA, float confB, float confC,
                          float agreement) {
  DualDecodeFigures f;
  f.nA = nA;
  f.nB = nB;
  f.nC = nC;
  f.confA = confA;
  f.confB = confB;
  f.confC = confC;
  if (nA > 0) {
    f.ratioB = static_cast<float>(nB) / static_cast<float>(nA);
    f.ratioC = static_cast<float>(nC) / static_cast<float>(nA);
  }
  f.agreement = agreement;
  return f;
}

// Rows are tried in order. In these cases C wins at 23/20 = 1.15 times A's tokens with agreement
// 0.75 and confC only 0.03 above confA, but loses at 22/20, at agreement 0.7 or at 0.05 above. B
// wins at 12/20 or 18/20 of A's count with confidence 0.002 above A, not 0.0005, and loses at
// 11/20 or 20/20. With nA 0 the default ratios leave A.
TEST(DualDecodeRule, FirstMatchingRowDecides) {
  struct Case {
    const char* name;
    DualDecodeFigures figures;
    DualDecodePlan expected;
  } cases[] = {
      {"C at 15 % more tokens, 75 % agreement, confidence at the band's edge",
       figures(20, 20, 23, 0.8f, 0.8f, 0.8f + 0.03f, 0.75f), DualDecodePlan::c},
      {"C below 15 % more tokens", figures(20, 20, 22, 0.8f, 0.8f, 0.8f, 1.0f), DualDecodePlan::a},
      {"C with too little agreement", figures(20, 20, 30, 0.8f, 0.8f, 0.8f, 0.7f), DualDecodePlan::a},
      {"C outside the confidence band", figures(20, 20, 30, 0.8f, 0.8f, 0.85f, 1.0f), DualDecodePlan::a},
      {"B far below A's count", figures(20, 11, 20, 0.8f, 0.95f, 0.8f, 1.0f), DualDecodePlan::a},
      {"B at exactly 60 % goes on to the B row", figures(20, 12, 20, 0.8f, 0.9f, 0.8f, 1.0f), DualDecodePlan::b},
      {"B at exactly 90 % with a better confidence", figures(20, 18, 20, 0.8f, 0.802f, 0.8f, 1.0f),
       DualDecodePlan::b},
      {"B confident but not enough", figures(20, 18, 20, 0.8f, 0.8005f, 0.8f, 1.0f), DualDecodePlan::a},
      {"B with as many tokens as A", figures(20, 20, 20, 0.8f, 0.95f, 0.8f, 1.0f), DualDecodePlan::a},
      {"A found nothing, B something", figures(0, 5, 0, minusInfinity, 0.9f, minusInfinity, 1.0f),
       DualDecodePlan::a},
  };
  // The case name is streamed so that a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(chooseDualDecodePlan(c.figures), c.expected) << c.name;
}

// A holds 4 tokens with mean confidence (0.5 + 0.7 + 0.9 + 0.9) / 4 = 0.75; B holds 1 token, so
// ratioB is 1/4. C agrees when the token matches and the frame lies within 12: 10 at 112 against
// 100 agrees, 11 at 123 against 110 does not, 12 at 200 agrees and 99 does not, giving 2/4 = 0.5.
TEST(DualDecodeFigures, CountsConfidencesAndCsAgreementWithA) {
  DualDecodeProbeTally a, b, c;
  a.add({{10, 100, 0.5f, 1}, {11, 110, 0.7f, 1}});
  a.add({{12, 200, 0.9f, 1}, {13, 210, 0.9f, 1}});
  b.add({{10, 100, 1.0f, 1}});
  b.add({});
  c.add({{10, 112, 0.6f, 1}, {11, 123, 0.6f, 1}});  // 12 frames off agrees, 13 does not
  c.add({{12, 200, 0.6f, 1}, {99, 210, 0.6f, 1}});  // same frame, other token: no
  const DualDecodeFigures f = dualDecodeFigures(a, b, c, 12);
  EXPECT_EQ(f.nA, 4);
  EXPECT_EQ(f.nB, 1);
  EXPECT_EQ(f.nC, 4);
  EXPECT_FLOAT_EQ(f.confA, 0.75f);
  EXPECT_FLOAT_EQ(f.confB, 1.0f);
  EXPECT_FLOAT_EQ(f.ratioB, 0.25f);
  EXPECT_FLOAT_EQ(f.ratioC, 1.0f);
  EXPECT_FLOAT_EQ(f.agreement, 0.5f);

  // With A empty, confA becomes minus infinity, while ratioB and agreement fall back to 1.0.
  const DualDecodeFigures empty = dualDecodeFigures({}, b, {}, 12);
  EXPECT_EQ(empty.confA, minusInfinity);
  EXPECT_EQ(empty.ratioB, 1.0f);
  EXPECT_EQ(empty.agreement, 1.0f);
}

// Floats print in their shortest round-trip form and always carry a decimal point: 12 prints as
// "12.0", 1/3 as "0.33333334", and an empty tally's confidence as "-inf".
TEST(DualDecodeLogLine, PrintsShortestFloatsAndTheLetter) {
  EXPECT_EQ(dualDecodeProbeLogLine(dualDecodeFigures({}, {}, {}, 12), DualDecodePlan::a),
            "[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf) C=(n=0, conf=-inf) B/A=1.0 C/A=1.0 "
            "C-agree=1.0 -> A");
  EXPECT_EQ(dualDecodeProbeLogLine(figures(20, 18, 23, 0.9f, 0.95f, 0.875f, 0.75f), DualDecodePlan::c),
            "[dual-decode probe] A=(n=20, conf=0.9) B=(n=18, conf=0.95) C=(n=23, conf=0.875) B/A=0.9 C/A=1.15 "
            "C-agree=0.75 -> C");
  EXPECT_EQ(shortestFloatText(1.0f / 3.0f), "0.33333334");
  EXPECT_EQ(shortestFloatText(12.0f), "12.0");
}

class DualDecode : public testing::Test {
protected:
  // Each test captures the system log and detaches the sink afterwards, so later tests do not
  // write into it.
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

// For two seeds, 150 s of oracle speech must decode to exactly the expected tokens and frames,
// whichever plan arbitration picks. Progress must never fall and must end at no more than 1.0.
TEST_F(DualDecode, ReproducesTheTokensOfSeveralMinutesWhicheverPlanWins) {
  for (uint32_t seed : {3u, 4u}) {
    const OracleSpeech speech = makeOracleSpeech(150.0, seed);
    auto models = std::make_shared<OracleModels>(makeOracleModels("dual-" + std::to_string(seed), speech));
    OracleRecognizer recognizer(models, oracleConfig(4, true), v3Facts(), static_cast<int64_t>(speech.samples.size()));
    std::vector<double> progress;
    const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
    const ASRResult result = processor.process(recognizer, std::chrono::steady_clock::now(),
                                               [&](double value) { progress.push_back(value); }, std::nullopt);
    ChunkTranscript decoded;
    // Times go back to frames at 0.08 s per frame, rounded to the nearest frame; for example 1.2 s
    // becomes frame 15.
    for (const TokenTiming& t : *result.tokenTimings)
      decoded.push_back({t.tokenId, std::llround(t.startTime / 0.08), t.confidence, 0});
    ASSERT_EQ(decoded.size(), speech.expected.size()) << seed;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      EXPECT_EQ(decoded[i].token, speech.expected[i].token) << seed << " at " << i;
      EXPECT_EQ(decoded[i].timestamp, speech.expected[i].timestamp) << seed << " at " << i;
    }
    // Every chunk ran on the caller, one after another.
    EXPECT_EQ(recognizer.counters->maxActive.load(), 1);
    EXPECT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_LE(progress.back(), 1.0);
  }
  // At least one probe line was logged, so the probes ran.
  EXPECT_TRUE(log->contains("[dual-decode probe] A=(n="));
}

// 12 s of speech fits in one window, so the recognizer decodes a single window, progress reports
// only 1.0, and the logged probe figures are all empty, which leaves plan A.
TEST_F(DualDecode, ASingleChunkIsNotProbed) {
  const OracleSpeech speech = makeOracleSpeech(12.0, 9);
  auto models = std::make_shared<OracleModels>(makeOracleModels("dual-single", speech));
  OracleRecognizer recognizer(models, oracleConfig(4, true), v3Facts(), static_cast<int64_t>(speech.samples.size()));
  std::vector<double> progress;
  const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
  const ASRResult result = processor.processWithDualDecodeArbitration(
      recognizer, {}, 2, 240000, std::chrono::steady_clock::now(), [&](double value) { progress.push_back(value); },
      std::nullopt);
  EXPECT_EQ(result.tokenTimings->size(), speech.expected.size());
  EXPECT_EQ(recognizer.counters->windows.load(), 1);
  EXPECT_EQ(progress, std::vector<double>{1.0});
  EXPECT_TRUE(log->contains("[dual-decode probe] A=(n=0, conf=-inf) B=(n=0, conf=-inf) C=(n=0, conf=-inf) "
                            "B/A=1.0 C/A=1.0 C-agree=1.0 -> A"));
}

// Hears nothing and keeps every request.
class RecordingWorker : public ChunkWorker {
public:
  // Returns an empty result, so every probe and chunk hears nothing, while the request and the
  // sample count of each window are kept for the checks.
  ChunkInferenceResult executeMLInferenceWithTimings(std::span<const float> samples,
                                                     const ChunkInferenceRequest& request, TdtDecoderState&,
                                                     const platform::CancellationToken&) override {
    requests.push_back(request);
    windowSizes.push_back(samples.size());
    return {};
  }
  std::vector<ChunkInferenceRequest> requests;
  std::vector<std::size_t> windowSizes;
};

TEST_F(DualDecode, TheFinalChunkReachesBackToFillItsWindow) {
  // Loud everywhere but around frame 800, so the last plan A start is
  // 1,024,000; speech to the end, so the speech end is the recording's end.
  std::vector<float> samples(1100000);
  // Alternating non-zero samples make every stretch loud.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 == 0 ? 0.3f : -0.2f;
  // Zeroes samples 1,022,720 to 1,025,280, the only quiet stretch, which takes in sample
  // 1,024,000.
  std::fill(samples.begin() + 799 * 1280, samples.begin() + 801 * 1280, 0.0f);
  const OracleSpeech none;
  auto models = std::make_shared<OracleModels>(makeOracleModels("dual-final", none));
  OracleRecognizer recognizer(models, oracleConfig(4, true), v3Facts(), 1100000);
  RecordingWorker worker;
  const ChunkProcessor processor = ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(samples));
  // The planned last chunk starts at 1,024,000 = 800 × 1280, inside the quiet stretch.
  ASSERT_EQ(processor.silenceAlignedChunkStarts(239360, 207360, false).back().start, 1024000);

  processor.processWithDualDecodeArbitration(recognizer, {&worker}, 2, 240000, std::chrono::steady_clock::now(), {},
                                             std::nullopt);
  ASSERT_FALSE(worker.requests.empty());
  const ChunkInferenceRequest& last = worker.requests.back();
  // The final request reaches back: 673 × 1280 = 861,440, and 1,100,000 − 861,440 = 238,560
  // samples remain. 238,560 / 1280 = 186.375, which rounds up to 187 frames. Tokens count only
  // after frame 800 = 1,024,000 / 1280, and the samples are padded to 240,000.
  EXPECT_EQ(last.originalLength, 238560);
  EXPECT_EQ(last.actualAudioFrames, 187);
  EXPECT_EQ(last.globalFrameOffset, 673);
  EXPECT_EQ(last.emitTokensAfterGlobalFrame, 800);
  EXPECT_EQ(last.initialTimeIndexOverride, 0);
  EXPECT_TRUE(last.isLastChunk);
  EXPECT_EQ(last.contextFrameAdjustment, 0);
  EXPECT_EQ(worker.windowSizes.back(), 240000u);
  EXPECT_EQ(recognizer.counters->windows.load(), 0);  // only the given worker decodes
  EXPECT_TRUE(log->contains("-> A"));  // nothing heard: plan A
}

}  // namespace
