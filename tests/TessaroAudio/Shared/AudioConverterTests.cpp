/*
 * Tests AudioConverter, which turns buffers, raw arrays, sound files and captured sample buffers
 * into one channel of float samples, at 16 kHz unless another target is given. Inputs with three
 * or more channels take a manual path that averages the channels per frame and interpolates
 * linearly. Other layouts are checked for length, dominant frequency and smoothness against a
 * bound derived from the tone. Further tests pin exact copies at the target format, integer
 * scaling, error texts for broken inputs, bounded reservation for a lying header, debug logging,
 * AudioPCMBuffer copy ownership, and bit-identical stereo mixing across buffer layouts.
 */
#include "TessaroAudio/Shared/AudioConverter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "TessaroAudio/Shared/AudioFile.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/Shared/AudioTestSignals.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

using tolvane::test::errorText;

// Builds a non-interleaved float buffer with one plane per channel. Every plane is taken to be as
// long as the first, which also sets the frame length.
AudioPCMBuffer pcm(double rate, std::uint32_t channels, const std::vector<std::vector<float>>& planes) {
  auto buffer = AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmFloat32, rate, channels, false),
                                     std::uint32_t(planes[0].size()));
  for (std::uint32_t c = 0; c < channels; ++c)
    std::copy(planes[c].begin(), planes[c].end(), buffer->floatChannelData(c));
  buffer->setFrameLength(std::uint32_t(planes[0].size()));
  return std::move(*buffer);
}

// `channels` planes holding the same tone at different levels, so the down-mix keeps it.
AudioPCMBuffer toneBuffer(double rate, std::uint32_t channels, double seconds) {
  std::vector<std::vector<float>> planes;
  for (std::uint32_t c = 0; c < channels; ++c) planes.push_back(tone(1000, rate, seconds, 0.2f + 0.1f * float(c)));
  return pcm(rate, channels, planes);
}

// This is the mean amplitude of the planes toneBuffer makes, which is what a per-frame average
// keeps. For example, six channels give (0.2 + … + 0.7) / 6 = 0.45.
float meanLevel(std::uint32_t channels) {
  float sum = 0;
  for (std::uint32_t c = 0; c < channels; ++c) sum += 0.2f + 0.1f * float(c);
  return sum / float(channels);
}

}  // namespace

TEST(AudioConverter, TonesKeepTheirFrequencyLengthAndSmoothnessAtEveryRateAndLayout) {
  AudioConverter converter;
  for (double rate : {8000.0, 22050.0, 44100.0, 48000.0}) {
    for (std::uint32_t channels : {1u, 2u, 6u}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
      const auto input = toneBuffer(rate, channels, 1.0);
      const auto output = converter.resampleBuffer(input);
      // Length scales by 16000 / rate to within one sample, so one second at 44100 Hz gives about
      // 16000 samples.
      EXPECT_NEAR(double(output.size()), double(input.frameLength()) * 16000.0 / rate, 1.0);
      EXPECT_NEAR(peakFrequency(output, 16000), 1000.0, 1.0);
      // A 1 kHz tone at 16 kHz bends by at most amplitude × (2 sin(π/16))² a
      // sample; linear interpolation (three or more channels) adds the bends of
      // the input rate at its kinks. A click at a join is far above either.
      const float level = channels == 1 ? 0.2f : meanLevel(channels);
      auto bendAt = [](double sampleRate) { return std::pow(2 * std::sin(std::numbers::pi * 1000 / sampleRate), 2); };
      // For 8 kHz input with three or more channels, the bound is bendAt(16000) + bendAt(8000) ≈
      // 0.152 + 0.586.
      const double bend = bendAt(16000) + (channels >= 3 ? bendAt(rate) : 0.0);
      EXPECT_LT(largestSecondDifference(output, 200), level * float(bend) * 1.05f);
      float peak = 0;
      // Skipping 200 samples at each end keeps the conversion's edges out of the peak.
      for (std::size_t i = 200; i + 200 < output.size(); ++i) peak = std::max(peak, std::fabs(output[i]));
      EXPECT_NEAR(peak, level, 0.02f);
    }
  }
}

TEST(AudioConverter, BufferInTheTargetFormatIsCopied) {
  AudioConverter converter;
  // An empty buffer stays empty, and a 16 kHz mono buffer comes back unchanged.
  EXPECT_TRUE(converter.resampleBuffer(pcm(16000, 1, {{}})).empty());
  const std::vector<float> samples{0.1f, -0.2f, 0.3f};
  EXPECT_EQ(converter.resampleBuffer(pcm(16000, 1, {samples})), samples);
}

TEST(AudioConverter, ArraysAtTheTargetRateAreUnchangedAndEmptyStaysEmpty) {
  AudioConverter converter;
  EXPECT_TRUE(converter.resample({}, 48000).empty());
  const std::vector<float> samples{0.5f, 0.25f};
  EXPECT_EQ(converter.resample(samples, 16000), samples);
  // Half a second at 8 kHz is 4000 samples, which doubles to about 8000 at 16 kHz.
  const auto upsampled = converter.resample(tone(440, 8000, 0.5), 8000);
  EXPECT_NEAR(double(upsampled.size()), 8000.0, 1.0);
  EXPECT_NEAR(peakFrequency(upsampled, 16000), 440.0, 2.0);
}

TEST(AudioConverter, ThreeOrMoreChannelsAreAveragedAndInterpolated) {
  AudioConverter converter;
  // Six channels at 48 kHz, three frames: one output sample, the mean of frame 0.
  std::vector<std::vector<float>> six;
  for (int c = 0; c < 6; ++c) six.push_back({float(c + 1) * 0.1f, 9.0f, 9.0f});
  // The ratio 48000 / 16000 = 3, so three frames give one output sample taken at frame 0. Its mean
  // is 2.1 / 6 = 0.35, and the 9.0 frames never count.
  const auto one = converter.resampleBuffer(pcm(48000, 6, six));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0], (1.0f / 6.0f) * (0.1f + 0.2f + 0.3f + 0.4f + 0.5f + 0.6f));

  // Three channels at the target rate: the per-frame mean, same length.
  const auto mean = converter.resampleBuffer(pcm(16000, 3, {{0.3f, 0.6f}, {0.0f, 0.3f}, {0.6f, 0.0f}}));
  ASSERT_EQ(mean.size(), 2u);
  EXPECT_NEAR(mean[0], 0.3f, 1e-6);
  EXPECT_NEAR(mean[1], 0.3f, 1e-6);

  // Ratio 2: every other frame, no interpolation.
  std::vector<float> ramp(10);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i);
  const auto halved = converter.resampleBuffer(pcm(32000, 3, {ramp, ramp, ramp}));
  ASSERT_EQ(halved.size(), 5u);
  for (std::size_t i = 0; i < halved.size(); ++i) EXPECT_FLOAT_EQ(halved[i], float(2 * i));

  // Ratio 0.5 (8 kHz up): the interpolated midpoints, and the last frame held.
  const auto doubled = converter.resampleBuffer(pcm(8000, 3, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}));
  EXPECT_EQ(doubled, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2}));
}

TEST(AudioConverter, StereoTargetYieldsItsFirstChannel) {
  // A stereo target still yields one channel of samples, so 0.5 s at 8 kHz becomes about 8000
  // samples.
  AudioConverter converter(*AudioFormat::make(AudioCommonFormat::pcmFloat32, 16000, 2, false));
  const auto output = converter.resampleBuffer(pcm(8000, 1, {tone(500, 8000, 0.5)}));
  EXPECT_NEAR(double(output.size()), 8000.0, 1.0);
  EXPECT_NEAR(peakFrequency(output, 16000), 500.0, 2.0);
  // A zero rate or an integer target format is refused at construction.
  EXPECT_THROW(AudioConverter(0.0), std::invalid_argument);
  EXPECT_THROW(AudioConverter(*AudioFormat::make(AudioCommonFormat::pcmInt16, 16000, 1, false)),
               std::invalid_argument);
}

TEST(AudioConverter, FilesOfEveryLayoutBecomeMonoAtTheTargetRate) {
  tolvane::test::TemporaryFolder folder;
  struct Case {
    const char* name;
    int rate;
    int channels;
    int format;
    double seconds;
  } cases[] = {
      {"stereo.wav", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.5},  // three blocks
      {"surround.wav", 48000, 6, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.2},
      {"low.flac", 8000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0},
      {"mono.aiff", 22050, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0.7},
  };
  AudioConverter converter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same tone is copied into every channel and written through libsndfile as WAV, FLAC or
    // AIFF, with 16-bit, 24-bit or float samples.
    writeSoundFile(folder / c.name, c.rate, c.channels, interleave(tone(1000, c.rate, c.seconds, 0.4f), c.channels),
                   c.format);
    const auto samples = converter.resampleAudioFile(folder / c.name);
    EXPECT_NEAR(double(samples.size()), c.seconds * 16000, 1.0);
    EXPECT_NEAR(peakFrequency(samples, 16000), 1000.0, 1.0);
    // The bound 0.155 sits just above the 16 kHz bend (2 sin(π/16))² ≈ 0.152 of a 1 kHz tone,
    // scaled by its 0.4 amplitude.
    EXPECT_LT(largestSecondDifference(samples, 200), 0.4f * 0.155f);
  }
}

TEST(AudioConverter, FileAtTheTargetFormatIsReturnedSampleForSample) {
  tolvane::test::TemporaryFolder folder;
  std::vector<float> samples = tone(300, 16000, 0.4);
  // An arbitrary value at sample 17 makes the exact comparison catch any change to a single
  // sample.
  samples[17] = 0.123456789f;
  writeSoundFile(folder / "exact.wav", 16000, 1, samples, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(AudioConverter().resampleAudioFile(folder / "exact.wav"), samples);

  writeSoundFile(folder / "empty.wav", 16000, 1, {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_TRUE(AudioConverter().resampleAudioFile(folder / "empty.wav").empty());
}

TEST(AudioConverter, BadFilesFailWithTheirReason) {
  tolvane::test::TemporaryFolder folder;
  { std::ofstream(folder / "empty.wav", std::ios::binary); }
  { std::ofstream(folder / "notes.wav", std::ios::binary) << "these are not the sounds you are looking for\n"; }
  writeSoundFile(folder / "whole.wav", 16000, 1, tone(440, 16000, 0.5), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::filesystem::copy_file(folder / "whole.wav", folder / "cut.wav");
  std::filesystem::resize_file(folder / "cut.wav", 30);  // inside the format chunk

  AudioConverter converter;
  const std::pair<const char*, const char*> cases[] = {
      {"missing.wav", "The audio file \"missing.wav\" could not be opened: "},
      {"empty.wav", "The audio file \"empty.wav\" could not be opened: "},
      {"notes.wav", "The audio file \"notes.wav\" could not be opened: "},
      {"cut.wav", "The audio file \"cut.wav\" could not be opened: "},
  };
  for (const auto& [name, prefix] : cases) {
    // Each bad file throws AudioFileError. Its text starts with the quoted file name and carries a
    // non-empty reason after the colon.
    const std::string text = errorText([&] { converter.resampleAudioFile(folder / name); });
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), std::string(prefix).size()) << "no reason given: " << text;
    EXPECT_THROW(converter.resampleAudioFile(folder / name), AudioFileError);
  }
}

TEST(AudioConverter, FileWithMissingDataKeepsWhatIsThere) {
  tolvane::test::TemporaryFolder folder;
  writeSoundFile(folder / "whole.wav", 16000, 1, tone(440, 16000, 1.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::filesystem::copy_file(folder / "whole.wav", folder / "short.wav");
  std::filesystem::resize_file(folder / "short.wav", 44 + 2 * 6000);  // the header still promises 16000
  const auto samples = AudioConverter().resampleAudioFile(folder / "short.wav");
  // Reading stops at the data present, giving 6000 samples rather than the 16000 the header
  // promises or an error.
  EXPECT_EQ(samples.size(), 6000u);
}

TEST(AudioConverter, AHeaderClaimingDaysOfAudioReservesNoMoreThanTheFileCanHold) {
  tolvane::test::TemporaryFolder folder;
  const auto path = folder / "lying.flac";
  writeSoundFile(path, 16000, 1, tone(440, 16000, 0.5), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  // The stream information block follows "fLaC" and its 4-byte header; bytes
  // 22 to 25 hold the low 32 bits of its total sample count (0.5 s: 8000).
  // Claim 2,684,354,560 frames instead, about 46 hours.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(22);
  const char claim[] = {char(0xA0), 0x00, 0x00, 0x00};
  file.write(claim, sizeof claim);
  file.close();
  // Reading the length back confirms the edited header is what the converter will see.
  ASSERT_EQ(AudioFile(path).length(), 2'684'354'560);

  // The target rate is the file's, so the result is the very vector the
  // frames were read into: its capacity is what was reserved, or at most
  // twice the frames read once they outgrew it.
  const auto samples = AudioConverter().resampleAudioFile(path);
  EXPECT_EQ(samples.size(), 8000u);
  // The bound is twice the larger of the file's size in bytes and the frames read, far below the
  // claimed frame count.
  EXPECT_LE(samples.capacity(), 2 * std::max<std::size_t>(std::filesystem::file_size(path), samples.size()));
}

TEST(AudioConverter, SampleBuffersConvertOrFailWithTheirTexts) {
  AudioConverter converter;
  const auto stereo = interleave(tone(1000, 48000, 0.5), 2);
  // Half a second of interleaved stereo at 48 kHz is 24000 frames, resampled to about 8000
  // samples.
  const auto captured = MediaSampleBuffer::interleavedFloat(48000, 2, stereo);
  const auto samples = converter.resampleSampleBuffer(captured);
  EXPECT_NEAR(double(samples.size()), 8000.0, 1.0);
  EXPECT_NEAR(peakFrequency(samples, 16000), 1000.0, 2.0);

  const auto extracted = converter.extractAVAudioPCMBuffer(captured);
  // extractAVAudioPCMBuffer keeps the capture's frame count and its interleaved layout.
  EXPECT_EQ(extracted.frameLength(), 24000u);
  EXPECT_TRUE(extracted.format().interleaved);

  MediaSampleBuffer noFormat = captured;
  noFormat.formatDescription.reset();
  // Each broken capture gets its own message: no format description, an unsupported 24-bit integer
  // format, and data too short for its frames, reported with status -50.
  EXPECT_EQ(errorText([&] { converter.resampleSampleBuffer(noFormat); }),
            "Sample buffer is missing a valid audio format description.");

  MediaSampleBuffer twentyFourBit = captured;
  twentyFourBit.formatDescription->isFloat = false;
  twentyFourBit.formatDescription->bitsPerChannel = 24;
  EXPECT_EQ(errorText([&] { converter.resampleSampleBuffer(twentyFourBit); }),
            "Failed to create a source audio format description for CMSampleBuffer.");

  MediaSampleBuffer truncated = captured;
  truncated.data.resize(truncated.data.size() / 2);
  EXPECT_EQ(errorText([&] { converter.resampleSampleBuffer(truncated); }),
            "Failed to copy samples from CMSampleBuffer (status: -50)");

  MediaSampleBuffer empty = MediaSampleBuffer::interleavedFloat(48000, 2, {});
  // An empty capture converts to an empty result, not an error.
  EXPECT_TRUE(converter.resampleSampleBuffer(empty).empty());
}

TEST(AudioConverter, IntegerBuffersAreScaledToFloat) {
  auto buffer = AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmInt16, 16000, 1, true), 3);
  auto* raw = reinterpret_cast<std::int16_t*>(buffer->bufferData(0));
  raw[0] = 16384;
  raw[1] = -32768;
  raw[2] = 0;
  buffer->setFrameLength(3);
  // 16-bit samples are divided by 32768, so 16384 gives 0.5 and -32768 gives -1.
  EXPECT_EQ(AudioConverter().resampleBuffer(*buffer), (std::vector<float>{0.5f, -1.0f, 0.0f}));

  // 16-bit stereo capture at 22.05 kHz, longer than the converter's blocks.
  const auto toneSamples = tone(1000, 22050, 1.5, 0.4f);
  auto stereo = AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmInt16, 22050, 2, true),
                                     std::uint32_t(toneSamples.size()));
  auto* frames = reinterpret_cast<std::int16_t*>(stereo->bufferData(0));
  for (std::size_t i = 0; i < toneSamples.size(); ++i)
    frames[2 * i] = frames[2 * i + 1] = std::int16_t(std::lround(toneSamples[i] * 32767));
  stereo->setFrameLength(std::uint32_t(toneSamples.size()));
  const auto converted = AudioConverter().resampleBuffer(*stereo);
  // 1.5 s at 16000 samples per second is 24000 samples.
  EXPECT_NEAR(double(converted.size()), 24000.0, 1.0);
  EXPECT_NEAR(peakFrequency(converted, 16000), 1000.0, 1.0);
  EXPECT_LT(largestSecondDifference(converted, 200), 0.4f * 0.155f);
}

TEST(AudioConverter, DebugModeLogsEachConversion) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  AudioConverter converter(true);
  // Mono goes through the ordinary conversion and four channels through the manual path, and each
  // logs its own line. 0.1 s at 48 kHz is 4800 samples, and a third of them remain.
  converter.resampleBuffer(toneBuffer(48000, 1, 0.1));
  converter.resampleBuffer(toneBuffer(48000, 4, 0.1));
  EXPECT_TRUE(sink->contains("Audio conversion: 4800 samples → 1600 samples, ratio: 0.3333333333333333"));
  EXPECT_TRUE(sink->contains("Manual resampling: 4 channels → mono, 48000.0Hz → 16000.0Hz"));
  for (const auto& entry : sink->entries()) EXPECT_EQ(entry.category, "AudioConverter");
  // The system log is reset so that later tests do not write into this sink.
  platform::setSystemLog(nullptr);
}

TEST(AudioPCMBuffer, CopiesOwnTheirSamples) {
  std::vector<float> memory{0.1f, 0.2f, 0.3f, 0.4f};
  const auto mono = *AudioFormat::make(AudioCommonFormat::pcmFloat32, 16000, 1, false);
  auto over = AudioPCMBuffer::overMemory(mono, memory.data(), 4);
  ASSERT_TRUE(over);
  over->setFrameLength(4);
  // overMemory wraps the caller's memory without copying it. A copy of the buffer still takes its
  // own samples, so the later write to memory does not reach the copy.
  EXPECT_EQ(over->floatChannelData(0), memory.data());
  const AudioPCMBuffer copy = *over;
  memory[0] = 9.0f;
  EXPECT_EQ(copy.floatChannelData(0)[0], 0.1f);
  EXPECT_EQ(copy.frameLength(), 4u);
  // A two-plane non-interleaved format cannot be laid over a single pointer, so overMemory returns
  // nothing.
  EXPECT_FALSE(AudioPCMBuffer::overMemory(*AudioFormat::make(AudioCommonFormat::pcmFloat32, 16000, 2, false),
                                          memory.data(), 2));

  auto owned = AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmFloat32, 16000, 2, false), 3);
  owned->floatChannelData(1)[2] = 0.5f;
  owned->setFrameLength(3);
  AudioPCMBuffer assigned = *over;
  // Assigning also copies the samples and takes the source's format.
  assigned = *owned;
  owned->floatChannelData(1)[2] = 0.0f;
  EXPECT_EQ(assigned.floatChannelData(1)[2], 0.5f);
  EXPECT_EQ(assigned.format().channelCount, 2u);
}

// The stereo down-mix of separate channel planes runs four frames at a time;
// it must give the very bits of the one-frame-at-a-time mix (used for
// interleaved stereo) and of a mono conversion of a mix made by hand, at
// lengths that leave every remainder of four.
TEST(AudioConverter, StereoPlanesMixToTheSameBitsAsFrameByFrame) {
  const AudioConverter converter;
  for (const std::uint32_t frames : {1u, 3u, 4u, 4097u, 8191u, 8192u, 8193u, 48003u}) {
    SCOPED_TRACE(frames);
    std::vector<std::vector<float>> planes(2, std::vector<float>(frames));
    // A linear congruential generator seeded from the length gives repeatable samples. 16 bits of
    // its state map onto [-1, 1).
    unsigned state = 7 + frames;
    for (auto& plane : planes) {
      for (float& sample : plane) {
        state = state * 1103515245u + 12345u;
        sample = static_cast<float>(state >> 8 & 0xffff) / 32768.0f - 1.0f;
      }
    }
    const auto planar = converter.resampleBuffer(pcm(48000, 2, planes));

    auto interleaved = *AudioPCMBuffer::make(*AudioFormat::make(AudioCommonFormat::pcmFloat32, 48000, 2, true), frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
      interleaved.floatChannelData(0)[2 * i] = planes[0][i];
      interleaved.floatChannelData(0)[2 * i + 1] = planes[1][i];
    }
    interleaved.setFrameLength(frames);
    const auto byFrame = converter.resampleBuffer(interleaved);

    std::vector<float> mixed(frames);
    // The hand mix adds and then halves, in the same order as the converter, because a bit-exact
    // comparison needs the same float operations.
    for (std::uint32_t i = 0; i < frames; ++i) mixed[i] = (planes[0][i] + planes[1][i]) * 0.5f;
    const auto byHand = converter.resample(mixed, 48000);

    ASSERT_EQ(planar.size(), byFrame.size());
    ASSERT_EQ(planar.size(), byHand.size());
    // memcmp compares bits, so even a difference of one unit in the last place fails.
    EXPECT_EQ(std::memcmp(planar.data(), byFrame.data(), planar.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(planar.data(), byHand.data(), planar.size() * sizeof(float)), 0);
  }
}
