/*
 * Checks three parts of the Whisper engine. The first is how PassParameters turns a PassSettings
 * value into whisper.cpp's full parameters. The second is the message each WhisperError factory
 * builds. The third is how settleLoopingText chooses between a first transcript that repeats
 * itself and the result of one retry. The retry is passed in as a callable, so the tests can count
 * its calls, return chosen text or make it throw.
 */
#include "app/Engines/LoopRetry.h"
#include "app/Engines/WhisperError.h"
#include "app/Engines/WhisperPass.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

TEST(WhisperPass, FinalAndDraftParametersDifferOnlyWhereIntended) {
  // The settings are given in this order: strategy, language, prompt, temperature, audio context,
  // VAD model path and thread count. The prompt is padded with spaces and a newline, and it comes
  // back trimmed.
  PassSettings final{PassSettings::Strategy::beamSearch, "auto", "  The following words: Kubernetes.\n", 0.4f, 750,
                     std::string("/res/models/ggml-silero-v5.1.2.bin"), 6};
  const PassParameters parameters(final);
  const whisper_full_params& p = parameters.params();
  EXPECT_EQ(p.strategy, WHISPER_SAMPLING_BEAM_SEARCH);
  // Beam search gets a beam width of 5, although the settings carry no width at all.
  EXPECT_EQ(p.beam_search.beam_size, 5);
  EXPECT_EQ(p.n_threads, 6);
  EXPECT_FALSE(p.translate);
  EXPECT_TRUE(p.no_context);
  EXPECT_FALSE(p.no_timestamps);
  EXPECT_FALSE(p.single_segment);
  EXPECT_FALSE(p.print_progress);
  EXPECT_EQ(p.audio_ctx, 750);
  EXPECT_STREQ(p.initial_prompt, "The following words: Kubernetes.");
  EXPECT_TRUE(p.carry_initial_prompt);
  EXPECT_STREQ(p.language, "auto");
  EXPECT_TRUE(p.suppress_nst);
  EXPECT_FLOAT_EQ(p.temperature, 0.4f);
  // Giving a VAD model path is what turns VAD on.
  EXPECT_TRUE(p.vad);
  EXPECT_STREQ(p.vad_model_path, "/res/models/ggml-silero-v5.1.2.bin");
  // Whisper's own defaults stay: temperature fallback, blank suppression.
  const whisper_full_params defaults = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH);
  EXPECT_FLOAT_EQ(p.temperature_inc, defaults.temperature_inc);
  EXPECT_EQ(p.suppress_blank, defaults.suppress_blank);
  EXPECT_EQ(p.abort_callback, nullptr);

  // A prompt made only of spaces, a newline and a tab counts as no prompt. A nullopt path leaves
  // VAD off with a null model path.
  PassSettings draft{PassSettings::Strategy::greedy, "en", " \n\t ", 0.0f, 1500, std::nullopt, 4};
  const PassParameters draftParameters(draft);
  const whisper_full_params& d = draftParameters.params();
  EXPECT_EQ(d.strategy, WHISPER_SAMPLING_GREEDY);
  // Greedy sampling keeps whisper's default beam width rather than the 5 used for beam search.
  EXPECT_EQ(d.beam_search.beam_size, whisper_full_default_params(WHISPER_SAMPLING_GREEDY).beam_search.beam_size);
  EXPECT_EQ(d.initial_prompt, nullptr);  // a white-space prompt sets none
  EXPECT_FALSE(d.carry_initial_prompt);
  EXPECT_FALSE(d.vad);
  EXPECT_EQ(d.vad_model_path, nullptr);
  EXPECT_EQ(d.audio_ctx, 1500);
}

TEST(WhisperError, MessagesNameWhatFailed) {
  EXPECT_STREQ(WhisperError::modelMissing("/m/ggml-base.en.bin").what(), "Model file not found at /m/ggml-base.en.bin.");
  EXPECT_STREQ(WhisperError::loadFailed("/m/x.bin").what(), "Failed to load the Whisper model at /m/x.bin.");
  EXPECT_STREQ(WhisperError::noAudio().what(), "No audio to transcribe.");
  // A decode failure is not reported as a load failure.
  const WhisperError decode = WhisperError::decodeFailed(-7);
  EXPECT_EQ(decode.kind(), WhisperError::Kind::decodeFailed);
  EXPECT_STREQ(decode.what(), "Whisper could not transcribe the audio: whisper_full returned -7.");
}

TEST(LoopRetry, SecondDecodeWinsUnlessItLoopsToo) {
  const std::string loop = "I went to the shop. I went to the shop. I went to the shop.";
  const std::string clean = "I went to the shop.";
  int retries = 0;
  // retryWith builds a retry that returns the given text and counts each call in retries. The text
  // is captured by copy and the counter by reference.
  auto retryWith = [&](std::string text) {
    return [&retries, text] {
      ++retries;
      return text;
    };
  };
  // A transcript that does not repeat is returned as it is, and the retry is never called.
  EXPECT_EQ(settleLoopingText(clean, retryWith("other")), clean);
  EXPECT_EQ(retries, 0);
  EXPECT_EQ(settleLoopingText(loop, retryWith(clean)), clean);
  // The retry's text still repeats the sentence, so the first transcript is kept. By this point
  // the retry has run twice, once for each looping input.
  EXPECT_EQ(settleLoopingText(loop, retryWith(loop + " Again.")), loop);
  EXPECT_EQ(retries, 2);
  // A failed retry keeps the first transcript instead of losing the dictation.
  EXPECT_EQ(settleLoopingText(loop, [] () -> std::string { throw WhisperError::decodeFailed(-6); }), loop);
}

TEST(LoopRetry, ASecondDecodeWithoutTextKeepsTheFirst) {
  const std::string loop = "I went to the shop. I went to the shop. I went to the shop.";
  const struct {
    const char* second;
    std::string settled;
  } cases[] = {
      {"", loop},
      {" ", loop},
      {" \n\t", loop},
      {" I went to the shop.", " I went to the shop."},  // any text still wins
      {" Hi", " Hi"},
  };
  // A blank retry keeps the first transcript. Any other retry text replaces it unchanged,
  // including its leading space.
  for (const auto& c : cases) {
    EXPECT_EQ(settleLoopingText(loop, [&] { return std::string(c.second); }), c.settled) << '"' << c.second << '"';
  }
}

}  // namespace
}  // namespace tolvane
