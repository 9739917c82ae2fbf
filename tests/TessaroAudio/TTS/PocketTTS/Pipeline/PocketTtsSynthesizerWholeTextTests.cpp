/*
 * Checks synthesize, which runs the same generation as synthesizeStreaming over a whole text and
 * returns the samples, a frame count and WAV bytes. Results are compared with the samples gathered
 * from a stream that uses the same seed. The WAV bytes are written out and parsed with libsndfile
 * to check the format, the peak level and the embedded codes. Further tests cover optional
 * de-essing, the header-only WAV of a run with no frames, early cancellation and the need for a
 * bound model store.
 */
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesisFixture.h"

#include "TessaroAudio/TTS/Shared/AudioPostProcessor.h"
#include "tests/support/ErrorText.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace tessaro::test {
namespace pocket_tts_synthesizer_whole_text_tests {

using tolvane::test::errorText;

const std::string text = "Alpha beta gamma delta epsilon. Zulu yankee xray whiskey victor.";
const int alpha = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('A');
const int zulu = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('Z');

struct WavFile {
  int sampleRate = 0;
  int channels = 0;
  std::vector<short> samples;
};

// Reads the whole file as 16-bit integer samples. If opening fails, it throws libsndfile's message
// for the last failed open.
WavFile readBack(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  if (!handle) throw std::runtime_error(sf_strerror(nullptr));
  WavFile wav{info.samplerate, info.channels, std::vector<short>(std::size_t(info.frames))};
  sf_read_short(handle, wav.samples.data(), info.frames);
  sf_close(handle);
  return wav;
}

class PocketTtsWholeTextTest : public PocketTtsSynthesisTest {
protected:
  std::filesystem::path save(const std::vector<uint8_t>& bytes) {
    const auto file = folder.path() / "speech.wav";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }
  // Uses the same text, voice, temperature and 30-token budget as the synthesize calls, so the two
  // can be compared sample for sample under a shared seed.
  std::vector<float> streamed(uint64_t seed) {
    auto stream = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(text, "alba", 0.7f, seed, 30); });
    std::vector<float> samples;
    for (const auto& frame : readAll(stream)) samples.insert(samples.end(), frame.samples.begin(), frame.samples.end());
    return samples;
  }
};

TEST_F(PocketTtsWholeTextTest, AWholeTextBecomesOneWavWhoseCodesReadBackInOrder) {
  load({.eosStep = [](int first, int) { return first == alpha ? 10 : 6; }});
  const auto result = Synthesizer::withModelStore(*store, [&] {
    return Synthesizer::synthesize(text, "alba", 0.7f, 7, false, 30);
  });
  // The first chunk gives 13 frames and the second gives 9. At 24000 Hz, 22 × 1920 samples last
  // the 1.76 s logged below.
  EXPECT_EQ(result.frameCount, 22);
  ASSERT_EQ(result.samples.size(), 22u * 1920u);
  EXPECT_EQ(result.samples, streamed(7)) << "without de-essing the samples are the frames as decoded";

  const auto file = save(result.audio);
  const WavFile wav = readBack(file);
  EXPECT_EQ(wav.sampleRate, 24000);
  EXPECT_EQ(wav.channels, 1);
  ASSERT_EQ(wav.samples.size(), 22u * 1920u);
  int peak = 0;
  for (short sample : wav.samples) peak = std::max(peak, std::abs(int(sample)));
  // The written samples reach full 16-bit scale.
  EXPECT_EQ(peak, 32767);
  std::vector<std::optional<int>> codes;
  for (const auto& block : Pack::codec().readFile(file)) codes.push_back(block.code);
  EXPECT_EQ(codes, expected({alpha, zulu}, {13, 9}));
  EXPECT_TRUE(logged(platform::LogLevel::info, "PocketTTS synthesizing with custom voice: '" + text + "'"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Generated 22 frames in "));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Audio duration: 1.76s"));
}

TEST_F(PocketTtsWholeTextTest, DeEssingRemovesRumbleAndLowersTheTopBandByThreeDecibels) {
  load({.copyCaches = false});
  // A shelf at 6000 Hz for a 24000 Hz rate gives an angular frequency of π/2. The coefficients are
  // pinned so that any change to the filter design shows up here.
  const auto shelf = AudioPostProcessor::highShelfCoefficients(float(2 * std::numbers::pi * 6000.0 / 24000.0), -3.0f);
  EXPECT_NEAR(shelf.b0, 0.84139514f, 1e-6f);
  EXPECT_NEAR(shelf.b1, 0.085031606f, 1e-6f);
  EXPECT_NEAR(shelf.b2, 0.14581876f, 1e-6f);
  EXPECT_NEAR(shelf.a1, -0.10106043f, 1e-6f);
  EXPECT_NEAR(shelf.a2, 0.17330593f, 1e-6f);

  // Rumble removal at 80 Hz is applied first, then the −3 dB de-ess at 6000 Hz. The result from
  // synthesize must match this order.
  auto filtered = streamed(3);
  AudioPostProcessor::removeRumble(filtered, 24000.0f, 80.0f);
  AudioPostProcessor::deEss(filtered, 24000.0f, 6000.0f, -3.0f);
  const auto result = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesize(text, "alba", 0.7f, 3, true, 30); });
  EXPECT_EQ(result.samples, filtered);
  EXPECT_NE(result.samples, streamed(3));
}

TEST_F(PocketTtsWholeTextTest, NoFramesGiveAnEmptyDataChunkAndACancelledCallReturnsWhatItHas) {
  load({.copyCaches = false});
  const std::string sentence = "Alpha beta gamma delta epsilon.";
  // The voice leaves exactly enough room for the sentence's tokens, so the cache is full after
  // prefill and no frame is made.
  pack->writeVoice(languageRoot(), "full", 512 - tokenCount(sentence));
  const auto empty = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesize(sentence, "full"); });
  EXPECT_EQ(empty.frameCount, 0);
  EXPECT_TRUE(empty.samples.empty());
  // A 44-byte WAV is only the header. Its data chunk tag sits at bytes 36 to 39 and its zero
  // length at bytes 40 to 43.
  ASSERT_EQ(empty.audio.size(), 44u);
  EXPECT_EQ(std::string(empty.audio.begin() + 36, empty.audio.begin() + 40), "data");
  EXPECT_EQ(std::vector<uint8_t>(empty.audio.begin() + 40, empty.audio.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Generated 0 frames in "));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Audio duration: 0.00s"));

  // The token is cancelled before the call, so synthesis returns at once with a valid empty WAV
  // instead of throwing.
  platform::CancellationSource cancelled;
  cancelled.cancel();
  const auto stopped = Synthesizer::withModelStore(*store, [&] {
    return Synthesizer::synthesize(sentence, "alba", 0.7f, 1, true, 50, PocketTtsLanguage::english, cancelled.token());
  });
  EXPECT_EQ(stopped.frameCount, 0);
  EXPECT_EQ(stopped.audio.size(), 44u);
}

TEST_F(PocketTtsWholeTextTest, BothEntryPointsNeedABoundStore) {
  // A default-constructed voice still fails on the missing store, not on its empty data.
  const PocketTtsVoiceData voice;
  for (const auto& call : std::vector<std::function<void()>>{[] { Synthesizer::synthesize("Hi.", "alba"); },
                                                             [&] { Synthesizer::synthesize("Hi.", voice); }}) {
    EXPECT_EQ(errorText(call), "Processing failed: PocketTtsSynthesizer requires a model store context.");
  }
}

}  // namespace pocket_tts_synthesizer_whole_text_tests
}  // namespace tessaro::test
