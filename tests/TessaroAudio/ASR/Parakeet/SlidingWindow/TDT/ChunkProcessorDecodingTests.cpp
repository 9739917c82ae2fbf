// The long-audio path end to end over the oracle: whatever the plan, the
// workers and the seams, the transcript is the known token sequence.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "platform/log/SystemLog.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkOracle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace tessaro;
using namespace tessaro::test;

using TokenAtFrame = std::vector<std::pair<int64_t, int64_t>>;

TokenAtFrame pairs(const ChunkTranscript& tokens) {
  TokenAtFrame out;
  for (const ChunkToken& t : tokens) out.emplace_back(t.token, t.timestamp);
  return out;
}

TokenAtFrame pairs(const ASRResult& result) {
  TokenAtFrame out;
  for (const TokenTiming& timing : *result.tokenTimings)
    out.emplace_back(timing.tokenId, std::llround(timing.startTime / 0.08));
  return out;
}

// Equal lists, or the first difference with its neighbourhood.
testing::AssertionResult sameTokens(const TokenAtFrame& actual, const TokenAtFrame& expected) {
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  if (i == actual.size() && i == expected.size()) return testing::AssertionSuccess();
  auto around = [i](const TokenAtFrame& list) {
    std::string text;
    for (std::size_t k = i >= 3 ? i - 3 : 0; k < std::min(list.size(), i + 4); ++k)
      text += std::to_string(list[k].first) + "@" + std::to_string(list[k].second) + " ";
    return text;
  };
  return testing::AssertionFailure() << "first difference at token " << i << " of " << actual.size() << " (expected "
                                     << expected.size() << "): got " << around(actual) << "| expected "
                                     << around(expected);
}

class ChunkDecoding : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  // A recognizer for `speech` (failing its encoder's prediction number
  // `failOn` when given).
  void prepare(const OracleSpeech& speech, ASRConfig config, ChunkRecognizer::ModelFacts facts,
               int64_t dropEdgeFrames = 0, std::optional<int64_t> failOn = std::nullopt) {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++runs);
    auto models = std::make_shared<OracleModels>(makeOracleModels(name, speech, {}, failOn));
    recognizer = std::make_unique<OracleRecognizer>(models, std::move(config), facts,
                                                    static_cast<int64_t>(speech.samples.size()), dropEdgeFrames);
  }

  ASRResult process(const OracleSpeech& speech, const ChunkProgressHandler& progress = {},
                    const platform::CancellationToken& cancellation = {}) {
    const ChunkProcessor processor =
        ChunkProcessor::forSource(std::make_shared<ArrayAudioSampleSource>(speech.samples));
    return processor.process(*recognizer, std::chrono::steady_clock::now(), progress, std::nullopt, cancellation);
  }

  ASRResult run(const OracleSpeech& speech, ASRConfig config, ChunkRecognizer::ModelFacts facts,
                int64_t dropEdgeFrames = 0, const ChunkProgressHandler& progress = {},
                const platform::CancellationToken& cancellation = {}) {
    prepare(speech, std::move(config), facts, dropEdgeFrames);
    return process(speech, progress, cancellation);
  }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  std::unique_ptr<OracleRecognizer> recognizer;
  int runs = 0;
};

TEST_F(ChunkDecoding, ReproducesTheTokensOfSeveralMinutesAcrossEverySeam) {
  struct Case {
    const char* name;
    int64_t workers;
    ChunkRecognizer::ModelFacts facts;
    std::optional<bool> melContext;
  } cases[] = {
      {"v3, silence-aligned starts, four workers", 4, v3Facts(), std::nullopt},
      {"v3, one worker", 1, v3Facts(), std::nullopt},
      {"v2, mel context and regular starts, three workers", 3, v2Facts(), std::nullopt},
      {"v3 with mel context forced on", 2, v3Facts(), true},
      {"no model set: the caller decodes alone", 4, ChunkRecognizer::ModelFacts{}, std::nullopt},
  };
  const OracleSpeech speech = makeOracleSpeech(200.0, 7);
  std::vector<int64_t> expectedIds;
  for (const ChunkToken& t : speech.expected) expectedIds.push_back(t.token);
  for (const Case& c : cases) {
    const ASRResult result = run(speech, oracleConfig(c.workers, false, true, c.melContext), c.facts);
    EXPECT_TRUE(sameTokens(pairs(result), pairs(speech.expected))) << c.name;
    EXPECT_EQ(result.text, recognizer->convertTokensToText(expectedIds)) << c.name;
    EXPECT_NEAR(result.confidence, 0.9f, 1e-4) << c.name;
    EXPECT_EQ(recognizer->workerCount(), c.facts.loaded ? c.workers : 1) << c.name;
    EXPECT_LE(recognizer->counters->maxActive.load(), c.facts.loaded ? c.workers : 1) << c.name;
    EXPECT_FALSE(recognizer->counters->overlapOnOneWorker.load()) << c.name;
    EXPECT_DOUBLE_EQ(result.duration, static_cast<double>(speech.samples.size()) / 16000) << c.name;
    EXPECT_FALSE(result.performanceMetrics.has_value()) << c.name;
  }
}

TEST_F(ChunkDecoding, TwoChunksOfTwentySecondsDecodeAtOnceAndReportProgressOnce) {
  // Speech up to the last frame, so that the second chunk reaches the end.
  OracleSpeech speech = makeOracleSpeech(20.0, 3);
  ASSERT_EQ(speech.samples.size(), 320000u);
  if (speech.expected.back().timestamp != 249) {
    ChunkTranscript tokens = speech.expected;
    tokens.push_back({150, 249, 0.9f, 1});
    speech = oracleSpeechOf(250, tokens);
  }
  std::vector<double> progress;
  prepare(speech, oracleConfig(4), v3Facts());
  // Every window waits until both are in flight: a serial run would time out.
  recognizer->counters->rendezvous = 2;
  const ASRResult result = process(speech, [&](double value) { progress.push_back(value); });
  EXPECT_TRUE(recognizer->counters->metRendezvous.load());
  EXPECT_EQ(recognizer->counters->windows.load(), 2);
  EXPECT_EQ(progress, (std::vector<double>{239360.0 / 320000.0}));
  EXPECT_TRUE(sameTokens(pairs(result), pairs(speech.expected)));
  EXPECT_TRUE(log->contains("ChunkProcessor using worker pool of size 4"));
}

TEST_F(ChunkDecoding, APoolOfOneIsNotLogged) {
  const OracleSpeech speech = makeOracleSpeech(40.0, 5);
  for (int64_t workers : {0, 1}) {
    const ASRResult result = run(speech, oracleConfig(workers), v3Facts());
    EXPECT_TRUE(sameTokens(pairs(result), pairs(speech.expected)));
    EXPECT_EQ(recognizer->workerCount(), 1);
  }
  EXPECT_FALSE(log->contains("worker pool"));
}

TEST_F(ChunkDecoding, TrailingSilenceCostsNoInference) {
  // 20 s of speech and 14 s of silence: the third chunk would start after
  // the speech end, so with trimming (v3) only two windows are decoded.
  const OracleSpeech speech = makeOracleSpeech(20.0, 11, 175);
  ASSERT_EQ(speech.samples.size(), 544000u);
  EXPECT_TRUE(sameTokens(pairs(run(speech, oracleConfig(2), v3Facts())), pairs(speech.expected)));
  EXPECT_EQ(recognizer->counters->windows.load(), 2);
  EXPECT_TRUE(sameTokens(pairs(run(speech, oracleConfig(2), v2Facts())), pairs(speech.expected)));
  EXPECT_EQ(recognizer->counters->windows.load(), 3);
}

TEST_F(ChunkDecoding, SeamRepairRestoresWordsBothChunksLost) {
  // Every worker loses the first 3.6 s of its window. In speech without
  // pauses the chunks start on the nominal grid (nothing is quiet), so the
  // 20 frames after each 25-frame overlap are heard by no chunk. A repair
  // window starting at such a gap loses it again; the one centred on it
  // hears it.
  const OracleSpeech speech = makeOracleSpeech(90.0, 21, 0, false);
  const ASRResult repaired = run(speech, oracleConfig(4), v3Facts(), 45);
  const ASRResult unrepaired = run(speech, oracleConfig(4, false, false), v3Facts(), 45);
  const TokenAtFrame truth = pairs(speech.expected);

  // Nothing invented or moved: both are the truth with tokens left out.
  // Repair inserts whole words strictly inside a gap, so what it leaves out
  // are word continuations at a gap's start (their word began before it) and
  // a token on the frame just before the gap's end.
  auto missing = [&](const TokenAtFrame& got) {
    TokenAtFrame left;
    std::size_t j = 0;
    for (const auto& token : truth) {
      if (j < got.size() && got[j] == token)
        ++j;
      else
        left.push_back(token);
    }
    EXPECT_EQ(j, got.size()) << "a token that is not in the recording, or out of place";
    return left;
  };
  const TokenAtFrame lostAtSeams = missing(pairs(unrepaired));
  const TokenAtFrame stillMissing = missing(pairs(repaired));
  EXPECT_GE(lostAtSeams.size(), 5u * 20u / 3u);  // five seams, about 20 frames each
  EXPECT_LE(stillMissing.size(), 5u);
  std::set<int64_t> keptFrames;
  for (const auto& token : pairs(repaired)) keptFrames.insert(token.second);
  for (const auto& [id, frame] : stillMissing)
    EXPECT_TRUE((id >= 200 && id < 300) || keptFrames.contains(frame + 1)) << id << "@" << frame;
  EXPECT_TRUE(log->contains("Seam-gap repair: recovered "));
}

TEST_F(ChunkDecoding, AFailingChunkFailsTheRunOnceEveryChunkHasEnded) {
  const OracleSpeech speech = makeOracleSpeech(120.0, 13);
  prepare(speech, oracleConfig(4), v3Facts(), 0, 3);
  EXPECT_THROW(process(speech), platform::ml::MLError);
  EXPECT_EQ(recognizer->counters->active.load(), 0);
}

TEST_F(ChunkDecoding, CancellationEndsTheRunWithNoChunkLeftRunning) {
  const OracleSpeech speech = makeOracleSpeech(120.0, 17);
  platform::CancellationSource source;
  auto cancelOnFirstProgress = [&](double) { source.cancel(); };
  EXPECT_THROW(run(speech, oracleConfig(2), v3Facts(), 0, cancelOnFirstProgress, source.token()),
               platform::CancellationError);
  EXPECT_EQ(recognizer->counters->active.load(), 0);
  EXPECT_LE(recognizer->counters->windows.load(), 3);
}

TEST(ChunkTranscriptOfAHypothesis, PairsTheListsAndRefusesMisalignedOnes) {
  ChunkInferenceResult result;
  result.encoderSequenceLength = 10;
  result.hypothesis.ySequence = {5, 6};
  result.hypothesis.timestamps = {1, 2};
  result.hypothesis.tokenConfidences = {0.5f, 0.6f};
  result.hypothesis.tokenDurations = {3};  // miscounted: zeros
  EXPECT_EQ(chunkTranscript(result), (ChunkTranscript{{5, 1, 0.5f, 0}, {6, 2, 0.6f, 0}}));
  result.encoderSequenceLength = 0;
  EXPECT_TRUE(chunkTranscript(result).empty());
  result.encoderSequenceLength = 10;
  result.hypothesis.timestamps = {1};
  try {
    chunkTranscript(result);
    FAIL() << "misaligned lists accepted";
  } catch (const ASRError& error) {
    EXPECT_STREQ(error.what(), "ASR processing failed: Token, timestamp, and confidence arrays are misaligned");
  }
}

}  // namespace
