// The streaming extraction run: masks from speaker weights, skipped windows,
// FBANK and PLDA batching, reuse of embeddings, logs and failures.

#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// These are the frames in one default weight row: chunk() gives each frame 10/589 s, so a full row
// spans one 10 s window. The same number sets the one-fifth threshold, 0.2 × 589 = 117.8.
constexpr int64_t F = 589;

// A run of frames in one slot that is set to value. Because `to` is inclusive, {0, 0, 116} marks
// 117 frames.
struct Block {
  int64_t slot;
  int64_t from;  // first frame
  int64_t to;    // last frame, inclusive
  float value = 1.0f;
};

// Builds zero-filled frames × slots weights and writes each block in order. A later block in the
// same slot overwrites an earlier one where they meet.
FrameRows weights(std::vector<Block> blocks, int64_t frames = F, int64_t slots = 3) {
  FrameRows rows(frames, slots);
  for (const Block& b : blocks)
    for (int64_t f = b.from; f <= b.to; ++f) rows[f][b.slot] = b.value;
  return rows;
}

// index and offset are set independently, so a test can place a chunk anywhere. The default
// frameDuration makes 589 frames cover 10 s.
SegmentationChunk chunk(int64_t index, double offset, FrameRows speakerWeights, double frameDuration = 10.0 / F) {
  SegmentationChunk c;
  c.chunkIndex = index;
  c.chunkOffsetSeconds = offset;
  c.frameDuration = frameDuration;
  c.speakerWeights = std::move(speakerWeights);
  return c;
}

// Every chunk is yielded before finish(), so the stream is complete and closed before the
// extractor reads it, and no producer thread is needed.
SegmentationChunkStream streamOf(std::vector<SegmentationChunk> chunks) {
  SegmentationChunkStream stream;
  for (auto& c : chunks) stream.yield(std::move(c));
  stream.finish();
  return stream;
}

// Copies one slot's weight across all frames. Tests use it as the expected frameWeights or as the
// mask the model should see.
std::vector<float> column(const FrameRows& rows, int64_t slot) {
  std::vector<float> values;
  for (int64_t f = 0; f < rows.size(); ++f) values.push_back(rows[f][slot]);
  return values;
}

class EmbeddingExtractionTests : public testing::Test {
protected:
  // Only batchSize, minSegmentDurationSeconds and skipStrategy differ from the default config. The
  // PLDA model is the kit's own unless an override is passed.
  OfflineEmbeddingExtractor extractor(int64_t batchSize = 32, double minSegment = 1.0,
                                      OfflineDiarizerConfig::EmbeddingSkipStrategy skip = {},
                                      std::shared_ptr<ml::Model> plda = nullptr) const {
    OfflineDiarizerConfig config;
    config.embedding.batchSize = batchSize;
    config.embedding.minSegmentDurationSeconds = minSegment;
    config.embedding.skipStrategy = skip;
    return OfflineEmbeddingExtractor(kit.fbankModel(), kit.embeddingModel(),
                                     PLDATransform(plda ? plda : kit.pldaModel(), {}), config);
  }

  std::vector<TimedEmbedding> run(const OfflineEmbeddingExtractor& x, std::vector<SegmentationChunk> chunks) const {
    return x.extractEmbeddings(ArrayAudioSampleSource(recording->samples), streamOf(std::move(chunks)));
  }

  // Embedding-model calls after the warm-up.
  int64_t embeddingRuns() const { return kit.embedding->predictionCount() - 1; }

  // Batch sizes of the PLDA predictions, warm-ups left out.
  std::vector<int64_t> pldaBatches() const {
    std::vector<int64_t> sizes;
    for (const auto& call : kit.plda->calls()) {
      const auto input = *call.inputs.multiArray("embeddings");
      if (input.shape()[0] == 1 && input.floatValues() == std::vector<float>(256, 0.0f)) continue;
      sizes.push_back(input.shape()[0]);
    }
    return sizes;
  }

  bool debugLogged(const std::string& fragment) const {
    return log.contains(platform::LogLevel::debug, "OfflineEmbedding", fragment);
  }

  // Captures platform log lines so that debugLogged can check the extractor's summaries.
  test::CapturedLog log;
  // Speaker 0 for the first 10 s, speaker 1 for the next 10 s, speaker 2 after.
  std::shared_ptr<test::LabelledRecording> recording = std::make_shared<test::LabelledRecording>(
      test::makeLabelledRecording(30.0, {{0, 0.0, 10.0}, {1, 10.0, 20.0}, {2, 20.0, 30.0}}, 4));
  // The scripted FBANK, embedding and PLDA models are built around this recording.
  test::ScriptedDiarizer kit{recording};
};

TEST_F(EmbeddingExtractionTests, SpeakersBelowAFifthOfTheWindowAfterOverlapRemovalGetNoEmbedding) {
  // 117 frames plus 0.7 sum to 117.7 < 0.2 × 589 = 117.8; plus 0.8 they reach it.
  const auto result = run(extractor(), {chunk(0, 0.0, weights({{0, 0, 116}, {0, 117, 117, 0.7f},
                                                               {1, 200, 316}, {1, 317, 317, 0.8f}}))});
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].speakerIndex, 1);
  // Slot 0 falls short and slot 2 has no frames, so both count as empty masks. meanActiveFrames is
  // slot 1's fractional sum of 117.80, which shows that weights are summed rather than frames
  // counted.
  EXPECT_TRUE(debugLogged("Embedding masks generated: 1 (meanActiveFrames=117.80, fallbackMasks=0, emptyMasks=2)"));
}

TEST_F(EmbeddingExtractionTests, OverlapIsLeftOutUnlessTheCleanMaskIsShorterThanTheMinimumSegment) {
  // Slot 0: 150 frames alone, 10 frames shared with slot 1, and one frame
  // where slot 1 sits at exactly 0.001 (not active, so not overlap).
  const FrameRows rows =
      weights({{0, 0, 160}, {1, 150, 159}, {1, 160, 160, 0.001f}, {1, 300, 499}});
  std::vector<float> slot0Raw = column(rows, 0);
  std::vector<float> slot0Clean = slot0Raw;
  // The clean mask zeroes the 10 shared frames 150–159. Frame 160 stays, because slot 1's 0.001
  // there is not active.
  std::fill(slot0Clean.begin() + 150, slot0Clean.begin() + 160, 0.0f);
  std::vector<float> slot1Clean = column(rows, 1);
  // Slot 1 loses the same 10 frames. Its 0.001 at frame 160 is left as it is.
  std::fill(slot1Clean.begin() + 150, slot1Clean.begin() + 160, 0.0f);

  // Slot 0's clean mask keeps 151 active frames (0–149 and 160). At 1 s that is above the 59-frame
  // minimum, so the clean mask is used. At 3 s it is below 177, so the raw 161-frame mask is used
  // instead and counted as a fallback. Slot 2 is the empty mask in both cases.
  const struct {
    double minSegment;  // 1.0 s: 59 frames; 3.0 s: 177 frames
    std::vector<float> slot0;
    std::string summary;
  } cases[] = {
      {1.0, slot0Clean, "fallbackMasks=0, emptyMasks=1)"},
      {3.0, slot0Raw, "fallbackMasks=1, emptyMasks=1)"},
  };
  for (const auto& c : cases) {
    const auto result = run(extractor(32, c.minSegment), {chunk(0, 0.0, rows)});
    ASSERT_EQ(result.size(), 2u) << c.minSegment;
    EXPECT_EQ(result[0].frameWeights, c.slot0) << c.minSegment;
    // Slot 1 keeps 200 clean frames (300–499), which is enough for either minimum, so it never
    // falls back.
    EXPECT_EQ(result[1].frameWeights, slot1Clean) << c.minSegment;
    EXPECT_EQ(result[1].startFrame, 300);  // 0.001 is not active
    EXPECT_EQ(result[1].endFrame, 499);
    EXPECT_TRUE(debugLogged(c.summary)) << c.minSegment;
    // The embedding model saw the chosen mask (589 frames need no resampling).
    EXPECT_EQ(kit.embedding->calls()[kit.embedding->calls().size() - 2].inputs.multiArray("weights")->floatValues(),
              c.slot0);
  }
}

TEST_F(EmbeddingExtractionTests, FrameSpanAndTimesOfAMask) {
  const auto result = run(extractor(), {chunk(4, 20.0, weights({{2, 100, 399}}), 0.02)});
  ASSERT_EQ(result.size(), 1u);
  const TimedEmbedding& e = result[0];
  EXPECT_EQ(e.chunkIndex, 4);
  EXPECT_EQ(e.speakerIndex, 2);
  EXPECT_EQ(e.startFrame, 100);
  EXPECT_EQ(e.endFrame, 399);
  // With 0.02 s frames from the 20 s offset, the start is 20 + 100 × 0.02 = 22 s. The end uses the
  // frame after endFrame: 20 + 400 × 0.02 = 28 s.
  EXPECT_DOUBLE_EQ(e.startTime, 22.0);
  EXPECT_DOUBLE_EQ(e.endTime, 28.0);
  EXPECT_EQ(e.embedding256.size(), 256u);
  EXPECT_EQ(e.rho128.size(), 128u);
}

TEST_F(EmbeddingExtractionTests, EmbeddingsFlushInBatchesAndKeepChunkAndSpeakerOrder) {
  const FrameRows three = weights({{0, 0, 149}, {1, 150, 299}, {2, 300, 449}});
  const FrameRows two = weights({{0, 0, 149}, {2, 300, 449}});
  const auto result = run(extractor(3), {chunk(0, 0.0, three), chunk(1, 10.0, three), chunk(2, 20.0, two)});
  // With batchSize 3, the eight masks flush to PLDA as 3 and 3, then the remaining 2 when the
  // stream ends.
  EXPECT_EQ(pldaBatches(), (std::vector<int64_t>{3, 3, 2}));
  // Results keep chunk order, then slot order within a chunk. Chunk 2 has no slot 1.
  const std::vector<std::pair<int64_t, int64_t>> order{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 2}};
  ASSERT_EQ(result.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(std::pair(result[i].chunkIndex, result[i].speakerIndex), order[i]) << i;
    // Each rho must equal the kit's PLDA mapping of that same embedding, so rows are not mixed up
    // between batch entries.
    const auto expected = kit.expectedRho(result[i].embedding256);
    for (int d = 0; d < 128; ++d) ASSERT_NEAR(result[i].rho128[d], expected[d], 1e-5) << i;
  }
  // Three windows fit one FBANK batch of size 3, while eight masks needed three PLDA batches.
  EXPECT_TRUE(debugLogged("batches(fbank=1, plda=3)"));
}

TEST_F(EmbeddingExtractionTests, SimilarMasksReuseTheEmbeddingWithinOneFbankBatch) {
  // Chunk 1 lies in speaker 1's time; its slot-0 mask has cosine 0.95 with
  // chunk 0's, so it carries chunk 0's embedding (speaker 0). Chunk 2 opens
  // the next FBANK batch (batches of 2) and computes afresh.
  const FrameRows first = weights({{0, 0, 199}});
  // Active frames are 0–189 plus 300–309, 200 in all, and 190 of them are shared with chunk 0's
  // 0–199 mask. That gives a cosine of 190 / √(200 × 200) = 0.95, which is above the 0.9
  // threshold.
  const FrameRows similar = weights({{0, 0, 189}, {0, 300, 309}});
  const auto x = extractor(2, 1.0, OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.9f));
  const auto result = run(x, {chunk(0, 0.0, first), chunk(1, 10.0, similar), chunk(2, 10.0, similar)});
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(embeddingRuns(), 2);
  EXPECT_EQ(result[1].embedding256, result[0].embedding256);
  // A reused result copies only the vector. Its mask and frame span stay its own.
  EXPECT_EQ(result[1].frameWeights, column(similar, 0));
  EXPECT_EQ(result[1].endFrame, 309);
  EXPECT_NE(result[2].embedding256, result[0].embedding256);
  // skipped counts the reused masks out of all masks.
  EXPECT_TRUE(debugLogged(", skipped=1/3"));
}

TEST_F(EmbeddingExtractionTests, AThresholdOfZeroAlwaysReuses) {
  // With a threshold of 0, any similarity passes, even the cosine of 0 between disjoint masks.
  const auto x = extractor(32, 1.0, OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.0f));
  // A disjoint mask, then one of another length (300 frames, resampled).
  const auto result = run(x, {chunk(0, 0.0, weights({{1, 0, 199}})), chunk(1, 10.0, weights({{1, 300, 499}})),
                              chunk(2, 20.0, weights({{1, 0, 99}}, 300), 10.0 / 300)});
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(embeddingRuns(), 1);
  EXPECT_EQ(result[2].embedding256, result[0].embedding256);
  // The reused result keeps its own 300-frame mask rather than a resampled one.
  EXPECT_EQ(result[2].frameWeights.size(), 300u);
}

TEST_F(EmbeddingExtractionTests, WindowsOutsideTheAudioOrWithoutFramesAreSkippedAndTheLastIsZeroPadded) {
  const FrameRows one = weights({{0, 0, 199}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto result = run(extractor(), {
                                           chunk(0, 0.0, FrameRows()),       // no frames
                                           chunk(1, 30.0, one),              // starts at the end
                                           chunk(2, 45.5, one),              // past the end
                                           chunk(3, 25.0, one),              // runs past the end
                                           chunk(2, nan, one, 0.0),          // placed at 2 × 10 s, frames of 10/589 s
                                       });
  // Only chunk 3 and the NaN-offset chunk 2 yield. Chunk 0 has no frames, and chunks 1 and 2 start
  // at or past the 30 s end.
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].chunkIndex, 3);
  // A NaN offset places the chunk at chunkIndex × 10 s = 20 s. A frameDuration of 0 becomes 10/589
  // s, so 200 frames end at 20 + 200 × 10/589.
  EXPECT_DOUBLE_EQ(result[1].startTime, 20.0);
  EXPECT_DOUBLE_EQ(result[1].endTime, 20.0 + 200 * 10.0 / F);
  EXPECT_TRUE(debugLogged("Embedding timings: fbankTotal="));
  EXPECT_TRUE(debugLogged("(perWindow="));
  // The window from 25 s holds 5 s of audio and 5 s of zeros.
  const auto fbankCalls = kit.fbank->calls();
  const auto audio = fbankCalls[1].inputs.multiArray("audio")->floatValues();
  // At 16 kHz, 25 s is sample 400000, so window sample 79999 is recording sample 479999, the last
  // of the 30 s. From 80000 on, the window is zero.
  EXPECT_EQ(audio[79999], recording->samples[479999]);
  EXPECT_EQ(audio[80000], 0.0f);
  EXPECT_EQ(audio[159999], 0.0f);
  EXPECT_TRUE(debugLogged("batches(fbank=1, plda=1)"));
}

TEST_F(EmbeddingExtractionTests, AnEmptyStreamGivesNothingAndNoTimingLine) {
  // Timing also goes to stderr with a [Profiling] prefix, and an empty run must print none of it.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(run(extractor(), {}).empty());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderrText.find("[Profiling]"), std::string::npos);
  EXPECT_TRUE(debugLogged("Embedding extractor produced no valid speaker masks"));
  EXPECT_FALSE(debugLogged("Embedding timings"));

  testing::internal::CaptureStderr();
  run(extractor(), {chunk(0, 0.0, weights({{0, 0, 199}}))});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[Profiling] Embedding timings: fbankTotal="), std::string::npos);
}

TEST_F(EmbeddingExtractionTests, TheFinishedSegmentationEntryPlacesChunksWithoutOffsetsOnTheWindowGrid) {
  SegmentationOutput output;
  // Although numChunks exceeds speakerWeights by one, the run still returns only the two results
  // below.
  output.numChunks = 5;  // one more than there are weights
  output.frameDuration = 10.0 / F;
  output.chunkOffsets = {0.0};
  output.speakerWeights = {weights({{0, 0, 199}}), weights({{0, 0, 199}}), FrameRows(), weights({{0, 0, 199}})};
  // This overload takes the raw samples and finished segmentation output instead of a stream.
  const auto result = extractor().extractEmbeddings(recording->samples, output);
  // Chunk 1 is placed at 10 s, chunk 3 at 30 s, the end of the audio, so it
  // yields nothing; chunk 2 has no weights.
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].startTime, 0.0);
  EXPECT_EQ(result[1].chunkIndex, 1);
  EXPECT_EQ(result[1].startTime, 10.0);
}

TEST_F(EmbeddingExtractionTests, APldaAnswerShortOfTheBatchFailsTheRun) {
  // Wraps the kit's PLDA script. Batches under 32 pass through, but a full batch of 32 gets a
  // 31-row view of its rho.
  ml::ScriptedModel shortRho = kit.plda->model();
  const auto inner = shortRho.predict;
  shortRho.predict = [inner](const ml::ScriptedCall& call) {
    auto output = inner(call);
    const auto rho = *output.multiArray("rho");
    if (rho.shape()[0] < 32) return output;
    return ml::DictionaryFeatureProvider{{"rho", ml::MultiArray::view(rho, 0, {31, 128})}};
  };
  ml::ScriptedModels::registerScript("plda-31-of-32", shortRho);
  const auto x = extractor(32, 1.0, {}, ml::ScriptedModels::makeModel("plda-31-of-32"));
  std::vector<SegmentationChunk> chunks;
  // 11 chunks × 3 slots give 33 masks, so the first PLDA batch is a full 32 cut to 31 rows: 31 ×
  // 128 = 3968 values against the expected 32 × 128 = 4096.
  for (int64_t i = 0; i < 11; ++i) chunks.push_back(chunk(i, 0.0, weights({{0, 0, 149}, {1, 150, 299}, {2, 300, 449}})));
  EXPECT_EQ(errorText([&] { run(x, std::move(chunks)); }),
            "Processing failed: PldaRho output holds 3968 values, expected 4096");
}

TEST_F(EmbeddingExtractionTests, AStreamEndingInAnErrorFailsTheRunAndTerminatesTheProducer) {
  const SegmentationChunkStream stream;
  stream.yield(chunk(0, 0.0, weights({{0, 0, 199}})));
  // The stream ends with an exception after one chunk, and the extractor rethrows it with its text
  // unchanged.
  stream.finish(std::make_exception_ptr(std::runtime_error("segmentation broke")));
  EXPECT_EQ(errorText([&] { extractor().extractEmbeddings(ArrayAudioSampleSource(recording->samples), stream); }),
            "segmentation broke");

  // This stream is never finished, so only the cancelled token ends the run.
  const SegmentationChunkStream open;
  open.yield(chunk(0, 0.0, weights({{0, 0, 199}})));
  platform::CancellationSource cancel;
  cancel.cancel();
  EXPECT_THROW(extractor().extractEmbeddings(ArrayAudioSampleSource(recording->samples), open, cancel.token()),
               platform::CancellationError);
  // After the cancelled run, the stream refuses new chunks, which tells a producer to stop.
  EXPECT_EQ(open.yield(chunk(1, 0.0, weights({{0, 0, 199}}))), SegmentationChunkStream::YieldResult::terminated);
}

}  // namespace
