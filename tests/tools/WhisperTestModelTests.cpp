// The generated Whisper model through the real whisper.cpp API: it loads, and
// whisper_full turns any audio into the segment " hello world", whatever the
// decoding strategy and options, with and without voice-activity detection.

#include "tests/support/TestEnvironment.h"
#include "tests/tools/SyntheticAudio.h"

#include <gtest/gtest.h>
#include <whisper.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

// whisper.cpp segment text keeps the leading space before the first word, so comparisons use the
// phrase with that space.
constexpr const char* kPhrase = " hello world";

struct ContextDeleter {
  void operator()(whisper_context* context) const { whisper_free(context); }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

std::string modelPath(const char* file) { return (testDataFolder() / "models" / file).string(); }

// Loads the test model on the CPU; a failed load gives an empty Context, which SetUp checks.
Context loadWhisper() {
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = false;
  return Context(whisper_init_from_file_with_params(modelPath("ggml-tiny-hello.bin").c_str(), params));
}

// Default parameters for the strategy with every console print turned off and two threads; beam
// search gets five beams.
whisper_full_params quietParams(whisper_sampling_strategy strategy) {
  whisper_full_params params = whisper_full_default_params(strategy);
  params.n_threads = 2;
  params.print_progress = false;
  params.print_timestamps = false;
  params.print_realtime = false;
  params.print_special = false;
  if (strategy == WHISPER_SAMPLING_BEAM_SEARCH) {
    params.beam_search.beam_size = 5;
  }
  return params;
}

// One transcribed segment, copied out of the context so that it can be compared after later calls.
struct Segment {
  std::string text;
  int64_t t0 = 0;  // centiseconds
  int64_t t1 = 0;
};

// Reads every segment of the last whisper_full run on this context, in order.
std::vector<Segment> segments(whisper_context* context) {
  std::vector<Segment> result;
  for (int i = 0; i < whisper_full_n_segments(context); ++i) {
    result.push_back({whisper_full_get_segment_text(context, i), whisper_full_get_segment_t0(context, i),
                      whisper_full_get_segment_t1(context, i)});
  }
  return result;
}

class WhisperTestModel : public testing::Test {
protected:
  void SetUp() override {
    context_ = loadWhisper();
    ASSERT_NE(context_, nullptr) << "cannot load " << modelPath("ggml-tiny-hello.bin");
  }

  Context context_;
};

TEST_F(WhisperTestModel, IsAnEnglishOnlyModelWithTheStandardVocabulary) {
  // 51864 tokens with end-of-text at 50256 are the English-only vocabulary sizes; a multilingual
  // model would report otherwise.
  EXPECT_EQ(whisper_n_vocab(context_.get()), 51864);
  EXPECT_EQ(whisper_is_multilingual(context_.get()), 0);
  EXPECT_EQ(whisper_token_eot(context_.get()), 50256);

  // The phrase is two tokens, so prompts that contain it tokenize as well.
  whisper_token tokens[8];
  // whisper_tokenize returns the number of tokens written, here 2 of the 8 slots.
  ASSERT_EQ(whisper_tokenize(context_.get(), kPhrase, tokens, 8), 2);
  EXPECT_STREQ(whisper_token_to_str(context_.get(), tokens[0]), " hello");
  EXPECT_STREQ(whisper_token_to_str(context_.get(), tokens[1]), " world");
}

// One transcription scenario: its audio and strategy, an optional tweak of the parameters, and
// whether a start time is expected.
struct TranscriptionCase {
  const char* name;
  SyntheticAudio audio;
  whisper_sampling_strategy strategy;
  // Does nothing by default, so most cases run with quietParams unchanged.
  std::function<void(whisper_full_params&)> configure = [](whisper_full_params&) {};
  bool timestamps = true;
};

TEST_F(WhisperTestModel, TranscribesAnyAudioAsTheFixedPhrase) {
  const TranscriptionCase cases[] = {
      {"greedy on noise", SyntheticAudio().noise(3.0), WHISPER_SAMPLING_GREEDY},
      {"beam search on a tone", SyntheticAudio().tone(2.0), WHISPER_SAMPLING_BEAM_SEARCH},
      {"greedy on silence", SyntheticAudio().silence(1.0), WHISPER_SAMPLING_GREEDY},
      {"beam search on silence and tone", SyntheticAudio().silence(0.5).tone(1.0), WHISPER_SAMPLING_BEAM_SEARCH},
      {"without timestamps", SyntheticAudio().noise(3.0), WHISPER_SAMPLING_GREEDY,
       [](whisper_full_params& p) { p.no_timestamps = true; }, false},
      {"as a single segment", SyntheticAudio().tone(5.0), WHISPER_SAMPLING_GREEDY,
       [](whisper_full_params& p) { p.single_segment = true; }},
      {"after an initial prompt", SyntheticAudio().noise(2.0), WHISPER_SAMPLING_BEAM_SEARCH,
       [](whisper_full_params& p) { p.initial_prompt = "Tolvane, dictation, hello."; }},
      {"with a carried prompt, a short encoder window and non-speech suppression", SyntheticAudio().tone(4.0),
       WHISPER_SAMPLING_BEAM_SEARCH,
       [](whisper_full_params& p) {
         p.initial_prompt = "Tolvane, PostgreSQL";
         p.carry_initial_prompt = true;
         p.audio_ctx = 256;
         p.suppress_nst = true;
       }},
      {"with language detection", SyntheticAudio().noise(2.0), WHISPER_SAMPLING_GREEDY,
       [](whisper_full_params& p) { p.language = "auto"; }},
      {"sampling at temperature 0.4", SyntheticAudio().noise(2.0), WHISPER_SAMPLING_BEAM_SEARCH,
       [](whisper_full_params& p) { p.temperature = 0.4f; }},
  };
  for (const TranscriptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    whisper_full_params params = quietParams(c.strategy);
    // Applied after quietParams, so a case's own settings override the defaults.
    c.configure(params);
    // whisper_full returns 0 on success; any other value stops this case.
    ASSERT_EQ(whisper_full(context_.get(), params, c.audio.samples().data(), c.audio.size()), 0);
    const std::vector<Segment> result = segments(context_.get());
    // Whatever the options, the model must produce exactly one segment holding the phrase.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].text, kPhrase);
    if (c.timestamps) {
      // Without timestamps whisper.cpp has no start time to report (t0 is
      // computed from a suppressed timestamp token), for any model.
      EXPECT_EQ(result[0].t0, 0);
    }
  }
}

// 45 s of audio is handled as a first 30 s window and the remaining 15 s, giving one phrase per
// window: 0 to 3000 cs, then from 3000 cs.
TEST_F(WhisperTestModel, SaysThePhraseOncePerThirtySecondWindow) {
  const SyntheticAudio audio = SyntheticAudio().noise(45.0);
  ASSERT_EQ(whisper_full(context_.get(), quietParams(WHISPER_SAMPLING_GREEDY), audio.samples().data(), audio.size()),
            0);
  const std::vector<Segment> result = segments(context_.get());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].text, kPhrase);
  EXPECT_EQ(result[0].t0, 0);
  EXPECT_EQ(result[0].t1, 3000);
  EXPECT_EQ(result[1].text, kPhrase);
  EXPECT_EQ(result[1].t0, 3000);
}

// 0.05 s is 800 samples; whisper_full still succeeds but writes no segment.
TEST_F(WhisperTestModel, AudioShorterThanATenthOfASecondGivesNoSegment) {
  const SyntheticAudio audio = SyntheticAudio().tone(0.05);
  ASSERT_EQ(whisper_full(context_.get(), quietParams(WHISPER_SAMPLING_GREEDY), audio.samples().data(), audio.size()),
            0);
  EXPECT_EQ(whisper_full_n_segments(context_.get()), 0);
}

TEST_F(WhisperTestModel, VoiceActivityDetectionKeepsOnlyTheLoudPart) {
  // Held as a std::string so that the pointer stored in params stays valid through both
  // whisper_full calls below.
  const std::string vadModel = modelPath("ggml-silero-v5.1.2.bin");
  whisper_full_params params = quietParams(WHISPER_SAMPLING_GREEDY);
  params.vad = true;
  params.vad_model_path = vadModel.c_str();

  // One second of silence, two seconds of tone and one of silence, the same signal the VAD tests
  // use.
  const SyntheticAudio speech = SyntheticAudio().silence(1.0).tone(2.0).silence(1.0);
  ASSERT_EQ(whisper_full(context_.get(), params, speech.samples().data(), speech.size()), 0);
  const std::vector<Segment> result = segments(context_.get());
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].text, kPhrase);
  // Segment times are mapped back onto the original audio: the tone starts at 1 s.
  EXPECT_NEAR(static_cast<double>(result[0].t0), 100.0, 10.0);

  const SyntheticAudio silence = SyntheticAudio().silence(3.0);
  ASSERT_EQ(whisper_full(context_.get(), params, silence.samples().data(), silence.size()), 0);
  // With VAD on, audio where nothing is detected produces no segment rather than the phrase.
  EXPECT_EQ(whisper_full_n_segments(context_.get()), 0);
}

}  // namespace
}  // namespace tolvane::test
