// Segmentation and extraction run side by side, joined by the window stream,
// over a recording whose speaker at every sample is known: every embedding
// must land on the speaker the true timeline has under its mask, in the
// local slot the models put that speaker. Models keyed to a shifted timeline
// must fail the same check.

#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"

#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

using namespace tessaro;

namespace {

float cosine(const std::vector<float>& a, const std::vector<float>& b) {
  float dot = 0, na = 0, nb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  return dot / std::sqrt(na * nb);
}

class EmbeddingTimelineTests : public testing::Test {
protected:
  // Segmentation on its own thread hands windows over; extraction reads them here.
  std::vector<TimedEmbedding> diarize(const test::ScriptedDiarizer& kit) const {
    const OfflineDiarizerConfig config;
    const ArrayAudioSampleSource source(recording->samples);
    const SegmentationChunkStream stream;
    const auto segmentationModel = kit.segmentationModel();
    std::thread segmentation([&] {
      try {
        OfflineSegmentationProcessor().process(source, *segmentationModel, config, [&](const SegmentationChunk& chunk) {
          return stream.yield(chunk) == SegmentationChunkStream::YieldResult::enqueued
                     ? SegmentationChunkContinuation::proceed
                     : SegmentationChunkContinuation::stop;
        });
        stream.finish();
      } catch (...) {
        stream.finish(std::current_exception());
      }
    });
    const OfflineEmbeddingExtractor extractor(kit.fbankModel(), kit.embeddingModel(),
                                              PLDATransform(kit.pldaModel(), {}), config);
    std::vector<TimedEmbedding> result;
    try {
      result = extractor.extractEmbeddings(source, stream);
    } catch (...) {
      segmentation.join();
      throw;
    }
    segmentation.join();
    return result;
  }

  // The speaker the true timeline has under most of the embedding's mask.
  int trueSpeaker(const TimedEmbedding& e) const {
    const int64_t windowStart = e.chunkIndex * 32000;
    const auto frames = static_cast<int64_t>(e.frameWeights.size());
    int votes[3] = {0, 0, 0};
    for (int64_t f = 0; f < frames; ++f) {
      if (e.frameWeights[f] <= 0.5f) continue;
      const int64_t centre = windowStart + (2 * f + 1) * 160000 / (2 * frames);
      if (centre < recording->sampleCount() && recording->speakers[centre] >= 0) ++votes[recording->speakers[centre]];
    }
    return static_cast<int>(std::max_element(votes, votes + 3) - votes);
  }

  // Whether the embedding is the true speaker's own vector and sits in the
  // slot that speaker has in its window.
  bool landsOnItsSpeaker(const test::ScriptedDiarizer& kit, const TimedEmbedding& e) const {
    const int speaker = trueSpeaker(e);
    if (test::ScriptedDiarizer::globalSpeaker(e.chunkIndex, e.speakerIndex) != speaker) return false;
    for (int other = 0; other < 3; ++other) {
      const float similarity = cosine(e.embedding256, kit.speakerVector(other));
      if (other == speaker ? similarity < 0.9f : similarity > 0.5f) return false;
    }
    return true;
  }

  test::CapturedLog log;
  // Turns of 4.7 s in the order 0, 1, 2, 0, 1, 2 with short pauses.
  std::shared_ptr<test::LabelledRecording> recording = std::make_shared<test::LabelledRecording>(
      test::makeLabelledRecording(30.0, {{0, 0.0, 4.7}, {1, 5.0, 9.7}, {2, 10.0, 14.7}, {0, 15.0, 19.7},
                                         {1, 20.0, 24.7}, {2, 25.0, 29.7}},
                                  21));
};

TEST_F(EmbeddingTimelineTests, EveryEmbeddingLandsOnItsSpeaker) {
  const test::ScriptedDiarizer kit(recording);
  const auto embeddings = diarize(kit);
  ASSERT_GE(embeddings.size(), 20u);
  std::set<int64_t> chunks;
  for (const auto& e : embeddings) {
    chunks.insert(e.chunkIndex);
    EXPECT_TRUE(landsOnItsSpeaker(kit, e)) << "chunk " << e.chunkIndex << " slot " << e.speakerIndex;
    const auto rho = kit.expectedRho(e.embedding256);
    for (int d = 0; d < 128; ++d) ASSERT_NEAR(e.rho128[d], rho[d], 1e-5);
  }
  // Every window but the last (from 28 s: 1.7 s of speech, under a fifth of
  // its frames) has an embedding.
  EXPECT_EQ(chunks.size(), 14u);
  EXPECT_EQ(*chunks.rbegin(), 13);
}

TEST_F(EmbeddingTimelineTests, ModelsKeyedToAShiftedTimelineDoNotLand) {
  test::DiarizerKitOptions shifted;
  shifted.labelShiftSamples = 5 * 16000;
  const test::ScriptedDiarizer kit(recording, shifted);
  const auto embeddings = diarize(kit);
  ASSERT_FALSE(embeddings.empty());
  const auto landed = std::count_if(embeddings.begin(), embeddings.end(),
                                    [&](const TimedEmbedding& e) { return landsOnItsSpeaker(kit, e); });
  EXPECT_LT(landed * 4, static_cast<std::ptrdiff_t>(embeddings.size())) << landed << " of " << embeddings.size();
}

}  // namespace
