// The generated voice-activity model through whisper.cpp's VAD API: low
// probability on silence, high on a tone or noise, and speech segments exactly
// where the loud parts are.

#include "tests/support/TestEnvironment.h"
#include "tests/tools/SyntheticAudio.h"

#include <gtest/gtest.h>
#include <whisper.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {
namespace {

// Frees the VAD context however the fixture ends, including when an assertion in SetUp stops the
// test early.
struct VadDeleter {
  void operator()(whisper_vad_context* context) const { whisper_vad_free(context); }
};
// Frees a segment list returned by whisper_vad_segments_from_samples once the helper has copied it
// out.
struct SegmentsDeleter {
  void operator()(whisper_vad_segments* segments) const { whisper_vad_free_segments(segments); }
};

class SileroTestModel : public testing::Test {
protected:
  // Loads the test model on the CPU with two threads before each test; ASSERT_NE ends the test at
  // once when loading fails, so no test body runs with a null context.
  void SetUp() override {
    whisper_vad_context_params params = whisper_vad_default_context_params();
    params.n_threads = 2;
    params.use_gpu = false;
    const std::string path = (testDataFolder() / "models" / "ggml-silero-v5.1.2.bin").string();
    context_.reset(whisper_vad_init_from_file_with_params(path.c_str(), params));
    ASSERT_NE(context_, nullptr) << "cannot load " << path;
  }

  // Runs detection over the whole buffer, then copies the per-window probabilities out of the
  // context into a vector the caller owns, one value per window.
  std::vector<float> probabilities(const SyntheticAudio& audio) {
    EXPECT_TRUE(whisper_vad_detect_speech(context_.get(), audio.samples().data(), audio.size()));
    const float* probs = whisper_vad_probs(context_.get());
    return std::vector<float>(probs, probs + whisper_vad_n_probs(context_.get()));
  }

  // Speech segments in seconds.
  std::vector<std::pair<double, double>> segments(const SyntheticAudio& audio) {
    // Uses whisper.cpp's default segment parameters, so the tests below check the thresholds and
    // padding that callers get by default.
    std::unique_ptr<whisper_vad_segments, SegmentsDeleter> found(whisper_vad_segments_from_samples(
        context_.get(), whisper_vad_default_params(), audio.samples().data(), audio.size()));
    EXPECT_NE(found, nullptr);
    std::vector<std::pair<double, double>> result;
    // The null check lets a failed detection give an empty list after the failed expectation,
    // rather than a dereference of null.
    for (int i = 0; found && i < whisper_vad_segments_n_segments(found.get()); ++i) {
      // whisper.cpp reports segment times in centiseconds.
      result.emplace_back(whisper_vad_segments_get_segment_t0(found.get(), i) / 100.0,
                          whisper_vad_segments_get_segment_t1(found.get(), i) / 100.0);
    }
    return result;
  }

  // The one context shared by both helpers, created in SetUp for each test.
  std::unique_ptr<whisper_vad_context, VadDeleter> context_;
};

// Each case bounds every full window's probability to [low, high]: near 0.02 for silence and very
// quiet tones, near 0.9 for louder tones and noise.
TEST_F(SileroTestModel, ProbabilityFollowsTheEnergyOfEachWindow) {
  const struct {
    const char* name;
    SyntheticAudio audio;
    float low;
    float high;
  } cases[] = {
      {"silence", SyntheticAudio().silence(1.0), 0.015f, 0.025f},
      {"tone", SyntheticAudio().tone(1.0), 0.85f, 0.95f},
      {"quiet tone", SyntheticAudio().tone(1.0, 300.0, 0.02), 0.85f, 0.95f},
      {"noise", SyntheticAudio().noise(1.0), 0.85f, 0.95f},
      {"tone far below the threshold", SyntheticAudio().tone(1.0, 440.0, 0.001), 0.015f, 0.025f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> probs = probabilities(c.audio);
    // 16000 / 512 = 31.25, so 31 full windows and a 32nd holding only 128 real samples.
    ASSERT_EQ(probs.size(), 32u);  // 16000 samples in windows of 512, the last one padded
    // The padded last window is partly silent; judge the full ones.
    const auto [lowest, highest] = std::minmax_element(probs.begin(), probs.end() - 1);
    EXPECT_GE(*lowest, c.low);
    EXPECT_LE(*highest, c.high);
  }
}

TEST_F(SileroTestModel, FindsSegmentsWhereTheToneIs) {
  // Silence 0–1 s, tone 1–3 s, silence 3–4 s: one segment whose edges lie within 0.1 s of the
  // tone's.
  const auto one = segments(SyntheticAudio().silence(1.0).tone(2.0).silence(1.0));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].first, 1.0, 0.1);
  EXPECT_NEAR(one[0].second, 3.0, 0.1);

  // A tone at 0.5–1.5 s and noise at 2.5–3.5 s, separated by a second of silence, give two
  // segments.
  const auto two = segments(SyntheticAudio().silence(0.5).tone(1.0).silence(1.0).noise(1.0).silence(0.5));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].first, 0.5, 0.1);
  EXPECT_NEAR(two[0].second, 1.5, 0.1);
  EXPECT_NEAR(two[1].first, 2.5, 0.1);
  EXPECT_NEAR(two[1].second, 3.5, 0.1);

  // Three seconds of silence give no segment at all.
  EXPECT_TRUE(segments(SyntheticAudio().silence(3.0)).empty());
}

// 32000 samples / 512 = 62.5, hence 63 windows. The tone fills samples 0–15999, so window 31
// (15872–16383) straddles it and window 32 is the first to start in silence. Equal scores from
// that index on show that no state from the tone carries into later windows.
TEST_F(SileroTestModel, AWindowDoesNotDependOnTheOnesBefore) {
  const std::vector<float> afterTone = probabilities(SyntheticAudio().tone(1.0).silence(1.0));
  ASSERT_EQ(afterTone.size(), 63u);
  const std::vector<float> silenceOnly = probabilities(SyntheticAudio().silence(2.0));
  // From the first window wholly past the tone on, silence scores as silence.
  for (size_t i = 32; i < afterTone.size(); ++i) {
    EXPECT_FLOAT_EQ(afterTone[i], silenceOnly[i]) << "window " << i;
  }
}

}  // namespace
}  // namespace tolvane::test
