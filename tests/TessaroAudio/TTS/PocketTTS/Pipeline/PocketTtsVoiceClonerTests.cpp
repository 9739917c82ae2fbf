/*
 * Exercises voice cloning with scripted Mimi encoders. cloneVoice takes 24 kHz samples or an audio
 * file, feeds the encoder a fixed 240000-sample window, and keeps one 1920-sample frame per row of
 * the conditioning output, optionally passing each row through a speaker projection. saveVoice and
 * loadVoice round-trip a voice at 4 bytes per prompt value, and loadAudio reads a WAV into mono
 * samples. Each test gets fresh scripts from the fixture, and failures are compared by the message
 * text that errorText collects from the thrown error.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceCloner.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/ScriptedMimiEncoder.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using Cloner = PocketTtsVoiceCloner;
using tolvane::test::errorText;

class PocketTtsVoiceClonerTest : public testing::Test {
protected:
  // Registers the scripted encoder under a name unique to this fixture (cloner-1, cloner-2 and so
  // on), so encoders of different shapes in one test never share a script, and records the name
  // for TearDown.
  std::shared_ptr<ml::Model> encoder(MimiEncoderShape shape = {}) {
    const std::string name = "cloner-" + std::to_string(++scripts_);
    ml::ScriptedModels::registerScript(name, scriptedMimiEncoder(shape));
    names_.push_back(name);
    return ml::ScriptedModels::makeModel(name);
  }
  // Unregisters every script made through encoder(); scripts registered by hand are removed by
  // their own test.
  void TearDown() override {
    for (const auto& name : names_) ml::ScriptedModels::unregisterScript(name);
  }

  // A slow ramp: every 80 ms frame has its own mean.
  static std::vector<float> ramp(std::size_t count) {
    std::vector<float> samples(count);
    // Rises from -0.5 towards 0.5 over 48000 samples and then starts again: frame 0 (samples 0 to
    // 1919) has a mean of about -0.48, and frame 1 about -0.44.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i % 48000) / 48000.0f - 0.5f;
    return samples;
  }

  static void writeBytes(const fs::path& file, std::size_t count, char fill = 0) {
    std::ofstream(file, std::ios::binary) << std::string(count, fill);
  }

  // Fills both tables from a fixed seed, so every run builds the same projection; the projection
  // test reads each 32768-value table as 1024 rows of 32.
  static Cloner::SpeakerProjection randomProjection(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.1f, 0.1f);
    std::vector<float> recover(32768), target(32768);
    for (auto& v : recover) v = value(random);
    for (auto& v : target) v = value(random);
    return Cloner::SpeakerProjection(recover, target);
  }

  tolvane::test::TemporaryFolder folder;

private:
  int scripts_ = 0;
  std::vector<std::string> names_;
};

TEST_F(PocketTtsVoiceClonerTest, TheWindowAndTheFramesUsedFollowTheSampleCount) {
  // 23999 samples read as 1.0 s in the message yet are refused, so the minimum is 24000 samples,
  // one second at 24 kHz.
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(ramp(23999), *encoder(), std::nullopt); }),
            "Processing failed: Audio too short for voice cloning: 1.0s (minimum 1.0s required)");
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(ramp(12000), *encoder(), std::nullopt); }),
            "Processing failed: Audio too short for voice cloning: 0.5s (minimum 1.0s required)");

  struct Case {
    std::size_t samples;
    int64_t frames;
    int promptLength;
  };
  // 24000 samples fill 12.5 frames: 13 are used, unless the encoder gives fewer.
  for (const Case& c : std::vector<Case>{{24000, 125, 13}, {24000, 10, 10}, {300000, 125, 125}, {300000, 100, 100},
                                         {240000, 130, 125}}) {
    // The expected length is the smallest of three counts: the frames the audio fills, rounded up;
    // the encoder's frame count; and the 125 frames of the window. So 300000 samples fill 157
    // frames but only 125 fit, and 240000 samples against a 130-frame encoder give 125.
    const auto audio = ramp(c.samples);
    const auto voice = Cloner::cloneVoice(audio, *encoder({c.frames, 8}), std::nullopt);
    EXPECT_EQ(voice.promptLength, c.promptLength) << c.samples << " " << c.frames;
    // The prompt holds promptLength rows of the encoder width, 8 here, stored row after row.
    ASSERT_EQ(voice.audioPrompt.size(), static_cast<std::size_t>(c.promptLength) * 8);
    EXPECT_FALSE(voice.cacheSnapshot);
    // The encoder saw the first samples (at most 240000), zero-padded.
    std::vector<float> window(240000, 0.0f);
    std::copy_n(audio.begin(), std::min<std::size_t>(audio.size(), 240000), window.begin());
    // Checking the first and last frame and column catches a window that is shifted or truncated
    // and rows that are out of order.
    for (int f : {0, c.promptLength - 1}) {
      for (int j : {0, 7}) {
        EXPECT_FLOAT_EQ(voice.audioPrompt[static_cast<std::size_t>(f * 8 + j)], scriptedConditioning(window.data(), f, j));
      }
    }
  }
}

TEST_F(PocketTtsVoiceClonerTest, HalfPrecisionOutputsReadTheSameContiguousOrStrided) {
  const auto audio = ramp(100000);
  // 100000 samples fill 52.1 frames, so 53 of the encoder's 60 are kept. The packed float16 output
  // and the one with 40 padding elements after each row must read alike, and each must match the
  // float32 output rounded through half precision.
  const auto contiguous = Cloner::cloneVoice(audio, *encoder({60, 1024, ml::DataType::float16, 0}), std::nullopt);
  const auto strided = Cloner::cloneVoice(audio, *encoder({60, 1024, ml::DataType::float16, 40}), std::nullopt);
  const auto single = Cloner::cloneVoice(audio, *encoder({60, 1024, ml::DataType::float32, 7}), std::nullopt);
  EXPECT_EQ(contiguous.promptLength, 53);
  EXPECT_EQ(contiguous.audioPrompt, strided.audioPrompt);
  ASSERT_EQ(single.audioPrompt.size(), contiguous.audioPrompt.size());
  // Every 997th value samples the 53 × 1024 prompt across many rows and columns.
  for (std::size_t i = 0; i < single.audioPrompt.size(); i += 997) {
    EXPECT_EQ(contiguous.audioPrompt[i], ml::halfToFloat(ml::floatToHalf(single.audioPrompt[i]))) << i;
  }
}

TEST_F(PocketTtsVoiceClonerTest, TheProjectionMapsEachFrameOnItsOwn) {
  const auto projection = randomProjection(11);
  // 96000 samples are exactly 50 frames of 1920.
  auto audio = ramp(96000);
  const auto model = encoder();
  const auto plain = Cloner::cloneVoice(audio, *model, std::nullopt);
  const auto projected = Cloner::cloneVoice(audio, *model, projection);
  ASSERT_EQ(projected.promptLength, 50);
  ASSERT_EQ(projected.audioPrompt.size(), 50u * 1024);

  // Against a double-precision product for a few entries.
  for (int f : {0, 17, 49}) {
    for (int o : {0, 511, 1023}) {
      double expected = 0;
      for (int k = 0; k < 32; ++k) {
        double latent = 0;
        for (int i = 0; i < 1024; ++i)
          latent += double(plain.audioPrompt[std::size_t(f * 1024 + i)]) * projection.encoderRecoverPinv[std::size_t(i * 32 + k)];
        expected += latent * projection.targetProj[std::size_t(o * 32 + k)];
      }
      EXPECT_NEAR(projected.audioPrompt[std::size_t(f * 1024 + o)], expected, 1e-3 * (1 + std::abs(expected)));
    }
  }

  // A louder frame 3 changes output frame 3 and no other.
  for (std::size_t i = 3 * 1920; i < 4 * 1920; ++i) audio[i] += 0.25f;
  // Samples 5760 to 7679 are frame 3, so adding 0.25 there raises only that frame's mean, and only
  // output row 3 may differ.
  const auto perturbed = Cloner::cloneVoice(audio, *model, projection);
  for (int f = 0; f < 50; ++f) {
    const auto begin = std::size_t(f) * 1024;
    const bool same = std::equal(perturbed.audioPrompt.begin() + long(begin), perturbed.audioPrompt.begin() + long(begin + 1024),
                                 projected.audioPrompt.begin() + long(begin));
    EXPECT_EQ(same, f != 3) << f;
  }

  // The projection is defined for 1024-wide frames only.
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(audio, *encoder({125, 512}), projection); }),
            "Processing failed: Speaker projection needs encoder frames of 1024 values, got 512");
  // The constructor itself refuses a table of 32767 values, before any cloning.
  EXPECT_THROW(Cloner::SpeakerProjection(std::vector<float>(32767), std::vector<float>(32768)), std::invalid_argument);
}

TEST_F(PocketTtsVoiceClonerTest, EncoderOutputsItCannotReadAreRefused) {
  // Starts from a working encoder script and swaps its output for one the cloner must refuse,
  // first by name and then by rank.
  ml::ScriptedModel wrong = scriptedMimiEncoder({});
  wrong.description.outputs = {ml::ModelDescription::arrayFeature("latent", ml::DataType::float32, {1, 3, 4})};
  wrong.predict = [](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider{{"latent", ml::MultiArray({1, 3, 4}, ml::DataType::float32)}};
  };
  ml::ScriptedModels::registerScript("cloner-wrong", wrong);
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(ramp(24000), *ml::ScriptedModels::makeModel("cloner-wrong"), std::nullopt); }),
            "Processing failed: Failed to get conditioning output from encoder");
  wrong.description.outputs = {ml::ModelDescription::arrayFeature("conditioning", ml::DataType::float32, {3, 4})};
  wrong.predict = [](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider{{"conditioning", ml::MultiArray({3, 4}, ml::DataType::float32)}};
  };
  // Registered again under the same name, now with the expected output name but two dimensions
  // instead of three.
  ml::ScriptedModels::registerScript("cloner-wrong", wrong);
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(ramp(24000), *ml::ScriptedModels::makeModel("cloner-wrong"), std::nullopt); }),
            "Processing failed: Encoder conditioning output has shape [3, 4], expected [1, frames, width]");
  // Registered by hand, so removed by hand; TearDown only knows names made by encoder().
  ml::ScriptedModels::unregisterScript("cloner-wrong");
}

TEST_F(PocketTtsVoiceClonerTest, SavedVoicesReadBackAndFileSizesAreChecked) {
  // 50000 samples fill 26.04 frames, rounded up to 27, so the file holds 27 × 1024 values of 4
  // bytes each.
  const auto voice = Cloner::cloneVoice(ramp(50000), *encoder(), std::nullopt);
  const fs::path file = folder / "mine.bin";
  Cloner::saveVoice(voice, file);
  EXPECT_EQ(fs::file_size(file), 27u * 1024 * 4);
  const auto loaded = Cloner::loadVoice(file);
  EXPECT_EQ(loaded.audioPrompt, voice.audioPrompt);
  EXPECT_EQ(loaded.promptLength, voice.promptLength);
  EXPECT_FALSE(loaded.cacheSnapshot);

  struct Case {
    std::size_t bytes;
    std::string outcome;  // error text, or the frame count
  };
  // The file is read as 4-byte values, and a trailing part shorter than 4 bytes does not count. So
  // 4097 and 4099 bytes still give 1024 values and one frame, while 4092 bytes give 1023 and are
  // refused. 3 bytes give no values and are refused like an empty file. 516096 bytes are 126
  // frames, one past the 125 allowed.
  const std::vector<Case> cases = {
      {0, "Processing failed: Invalid voice file size: 0 bytes (not divisible by embedding dim 1024)"},
      {3, "Processing failed: Invalid voice file size: 3 bytes (not divisible by embedding dim 1024)"},
      {4092, "Processing failed: Invalid voice file size: 4092 bytes (not divisible by embedding dim 1024)"},
      {4096, "1"},
      {4097, "1"},
      {4099, "1"},
      {8192, "2"},
      {512000, "125"},
      {516096, "Processing failed: Voice file too large: 126 frames (max 125)"},
  };
  for (const auto& c : cases) {
    writeBytes(folder / "sized.bin", c.bytes);
    // A successful load throws its frame count as text, so both outcomes compare as one string.
    const std::string outcome = errorText([&] {
      const auto read = Cloner::loadVoice(folder / "sized.bin");
      throw std::runtime_error(std::to_string(read.promptLength));
    });
    EXPECT_EQ(outcome, c.outcome) << c.bytes;
  }
  // A missing file throws std::filesystem's error type.
  EXPECT_THROW(Cloner::loadVoice(folder / "absent.bin"), fs::filesystem_error);
}

// A 16-bit stereo WAV file: a 440 Hz tone on the left, its negation plus 0.2 on the right (mean 0.1).
void writeStereoWav(const fs::path& file, int rate, double seconds) {
  // The frame count is truncated, so 0 seconds writes a header with an empty data chunk.
  const auto frames = static_cast<uint32_t>(rate * seconds);
  std::string bytes;
  // Appends value as size bytes, lowest byte first, as RIFF stores numbers.
  const auto put = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bytes += "RIFF";
  // The RIFF size is the 36 header bytes after it plus the data, at 4 bytes per frame for two
  // 16-bit channels.
  put(36 + frames * 4, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  // The fmt chunk fields follow in their required order: PCM format 1, 2 channels, the rate, bytes
  // per second, 4 bytes per frame and 16 bits per sample.
  put(1, 2);
  put(2, 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate) * 4, 4);
  put(4, 2);
  put(16, 2);
  bytes += "data";
  put(frames * 4, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const double tone = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * i / rate);
    // Each channel is scaled to 16-bit signed and stored as its unsigned bit pattern; the right
    // channel peaks at 0.7, inside full scale.
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(tone * 32767))), 2);
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lround((0.2 - tone) * 32767))), 2);
  }
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(PocketTtsVoiceClonerTest, A44kStereoRecordingBecomesAVoice) {
  const fs::path wav = folder / "reference.wav";
  writeStereoWav(wav, 44100, 2.0);
  // 88200 stereo frames at 44.1 kHz come back as about 48000 mono samples, two seconds at 24 kHz.
  const auto samples = Cloner::loadAudio(wav);
  ASSERT_NEAR(static_cast<double>(samples.size()), 48000.0, 2.0);
  // Mono is the mean of the channels: the tone cancels, 0.1 remains.
  for (std::size_t i = 1000; i < samples.size() - 1000; i += 1111) EXPECT_NEAR(samples[i], 0.1f, 0.01f) << i;

  const auto voice = Cloner::cloneVoice(wav, *encoder(), std::nullopt);
  // 48000 samples are 25 frames; at frame 5, column 64 reads 100 × 0.1 + 64 / 64 = 11.
  EXPECT_EQ(voice.promptLength, 25);
  // Frame means of 0.1 give 10 + j / 64.
  EXPECT_NEAR(voice.audioPrompt[5 * 1024 + 64], 11.0f, 0.05f);

  const std::string missing = errorText([&] { Cloner::loadAudio(folder / "absent.wav"); });
  // Only the prefix is fixed; the rest of the message is left to the loader.
  EXPECT_EQ(missing.rfind("Processing failed: Failed to load audio file: ", 0), 0u) << missing;
  writeStereoWav(folder / "empty.wav", 44100, 0.0);
  // Loading by path wraps the loader's own no-samples failure inside the file-load message, so the
  // prefix appears twice.
  EXPECT_EQ(errorText([&] { Cloner::cloneVoice(folder / "empty.wav", *encoder(), std::nullopt); }),
            "Processing failed: Failed to load audio file: Processing failed: Audio file contains no samples");
}

}  // namespace
}  // namespace tessaro::test
