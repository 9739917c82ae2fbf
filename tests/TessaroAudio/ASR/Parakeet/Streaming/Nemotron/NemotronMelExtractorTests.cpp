// The Nemotron mel front end: frame counts of the centre-padded framing, the
// bin-major layout against the spectrogram's own frame-major features, and
// chunks framed independently of each other.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tessaro;

namespace {

std::vector<float> tone(std::size_t count, double hertz) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / 16000.0));
  return samples;
}

TEST(NemotronMelExtractorTest, FramesFollowTheCentrePaddedCount) {
  const auto extractor = NemotronMelExtractor::make(128);
  struct Row {
    std::size_t samples;
    std::int64_t frames;
  };
  for (const Row row : {Row{17920, 113}, Row{35840, 225}, Row{8960, 57}, Row{1, 1}, Row{47, 1}, Row{48, 2}}) {
    SCOPED_TRACE(row.samples);
    const auto mel = extractor.melSpectrogram(tone(row.samples, 440));
    EXPECT_EQ(mel.shape(), (std::vector<std::int64_t>{1, 128, row.frames}));
    EXPECT_EQ(mel.dataType(), platform::ml::DataType::float32);
    EXPECT_TRUE(mel.isContiguous());
  }
  EXPECT_EQ(NemotronMelExtractor::make(80).melSpectrogram(tone(160, 440)).shape(),
            (std::vector<std::int64_t>{1, 80, 2}));
}

TEST(NemotronMelExtractorTest, BinsAreTheSpectrogramsFramesTransposed) {
  const auto extractor = NemotronMelExtractor::make(128);
  const auto samples = tone(4000, 1000);
  const auto mel = extractor.melSpectrogram(samples);
  AudioMelSpectrogram reference(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                                AudioMelSpectrogram::LogFloorMode::additive, false);
  const auto flat = reference.computeFlatTransposed(samples, 0.0f);
  ASSERT_EQ(flat.numFrames, mel.shape()[2]);
  for (std::int64_t t = 0; t < flat.numFrames; ++t)
    for (std::int64_t m = 0; m < 128; ++m)
      ASSERT_EQ(mel.value({0, m, t}), flat.mel[static_cast<std::size_t>(t * 128 + m)]) << t << ", " << m;
  // A 1 kHz tone puts its energy in one band far above the floor; silence is the floor.
  const auto silent = extractor.melSpectrogram(std::vector<float>(1600, 0.0f));
  EXPECT_NEAR(silent.value({0, 40, 5}), std::log(5.9604645e-8), 1e-3);
  double loudest = -100;
  for (std::int64_t m = 0; m < 128; ++m) loudest = std::max(loudest, mel.value({0, m, 10}));
  EXPECT_GT(loudest, -5.0);
}

TEST(NemotronMelExtractorTest, EveryChunkIsPreEmphasisedFromZero) {
  const auto extractor = NemotronMelExtractor::make(128);
  const auto samples = tone(3200, 700);
  const std::vector<float> second(samples.begin() + 1600, samples.end());
  const auto first = extractor.melSpectrogram(samples);
  const auto again = extractor.melSpectrogram(second);
  const auto alone = NemotronMelExtractor::make(128).melSpectrogram(second);
  EXPECT_EQ(again.floatValues(), alone.floatValues());
  // The second chunk's first frame sees zeros before it, not the first chunk's end.
  std::vector<double> continued, restarted;
  for (std::int64_t m = 0; m < 128; ++m) {
    continued.push_back(first.value({0, m, 10}));
    restarted.push_back(again.value({0, m, 0}));
  }
  EXPECT_NE(continued, restarted);
}

}  // namespace
