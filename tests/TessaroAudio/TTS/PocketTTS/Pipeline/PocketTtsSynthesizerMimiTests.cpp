/*
 * Exercises the Mimi decoding stage of PocketTtsSynthesizer against scripted models.
 * loadMimiInitialState builds the carried state from a constants folder and the key shapes.
 * runMimiDecoder turns one 32-value latent into one audio frame and replaces that state with the
 * model's outputs. Each test loads the state once and passes the same MimiState into every decoder
 * call, so order matters: each call sees what the previous one wrote. Frames are checked by
 * reading their embedded codes back with the scripted pack's codec, and failures are checked by
 * their exact message text.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScriptedPocketTtsPack.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace pocket_tts_synthesizer_mimi_tests {

namespace ml = platform::ml;
using Synthesizer = PocketTtsSynthesizer;
using tolvane::test::errorText;
using tolvane::test::ScriptedPocketTtsPack;

// Scripted models are registered under the running test's name, so each test gets its own script
// and its own call record.
std::string testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Every value is 0.25 except the first two, which carry the token and the step. For example,
// latentFor(9, 2) starts 9, 2, 0.25, so each decoder call gets a distinct input.
std::vector<float> latentFor(int firstToken, int step) {
  std::vector<float> latent(32, 0.25f);
  latent[0] = float(firstToken);
  latent[1] = float(step);
  return latent;
}

// Five floats cannot fill the six-element attn0_cache, so the whole tensor stays zero rather than
// being partly filled. A shape with a zero dimension keeps its shape and ignores its file, and a
// key with no file at all becomes zeros of its shape.
TEST(PocketTtsMimiTest, InitialStateFilesFillTheirTensorsAndAnythingElseStartsAtZero) {
  tolvane::test::TemporaryFolder folder;
  ScriptedPocketTtsPack::writeConstants(folder.path());
  const auto states = folder.path() / "constants_bin" / "mimi_init_state";
  tessaro::test::writeBytes(states / "attn0_cache.bin", tessaro::test::floatBytes({1, 2, 3, 4, 5}));  // one short
  tessaro::test::writeBytes(states / "empty.bin", tessaro::test::floatBytes({9}));
  PocketTtsMimiKeys keys = ScriptedPocketTtsPack::mimiKeys();
  // These two keys are added to the pack's own, giving the four tensors checked below.
  keys.stateShapes["empty"] = {1, 0, 512};
  keys.stateShapes["absent"] = {2};

  const auto state = Synthesizer::loadMimiInitialState(folder.path(), keys);
  ASSERT_EQ(state.tensors.size(), 4u);
  EXPECT_EQ(state.tensors.at("conv0_prev").floatValues(),
            (std::vector<float>{float(ScriptedPocketTtsPack::initialFrames), 0, 0, 0}));
  EXPECT_EQ(state.tensors.at("attn0_cache").floatValues(), std::vector<float>(6, 0.0f));
  EXPECT_EQ(state.tensors.at("empty").shape(), (std::vector<int64_t>{1, 0, 512}));
  EXPECT_EQ(state.tensors.at("absent").floatValues(), std::vector<float>(2, 0.0f));
  EXPECT_EQ(state.tensors.at("conv0_prev").dataType(), ml::DataType::float32);
}

// Four steps of 1920 samples each. The scripted model adds one to conv0_prev on every call, so
// after four calls it holds initialFrames + 4, which shows each output was stored back under its
// input name.
TEST(PocketTtsMimiTest, FramesDecodeInOrderWithTheStateCarriedUnderTheInputNames) {
  tolvane::test::TemporaryFolder folder;
  ScriptedPocketTtsPack::writeConstants(folder.path());
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.mimiModel();
  const auto keys = ScriptedPocketTtsPack::mimiKeys();
  auto state = Synthesizer::loadMimiInitialState(folder.path(), keys);
  std::vector<float> audio;
  for (int step = 0; step < 4; ++step) {
    const auto frame = Synthesizer::runMimiDecoder(latentFor(9, step), state, *model, keys);
    ASSERT_EQ(frame.size(), 1920u);
    audio.insert(audio.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(state.tensors.at("conv0_prev").value(0), double(ScriptedPocketTtsPack::initialFrames + 4));
  // Only mapped state is carried, so the count stays at the pack's two tensors.
  EXPECT_EQ(state.tensors.size(), 2u);
  std::vector<std::optional<int>> codes;
  for (const auto& block : ScriptedPocketTtsPack::codec().read(audio)) codes.push_back(block.code);
  std::vector<std::optional<int>> expected;
  for (int code : ScriptedPocketTtsPack::expectedCodes({9}, {4})) expected.push_back(code);
  EXPECT_EQ(codes, expected);
  // The last call got the state the one before it produced.
  const auto calls = pack.mimiScript().calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].inputs.multiArray("conv0_prev")->value(0), double(ScriptedPocketTtsPack::initialFrames + 3));
  // The flat 32-value latent reaches the model with a leading batch dimension of one.
  EXPECT_EQ(calls[3].inputs.multiArray("latent")->shape(), (std::vector<int64_t>{1, 32}));
}

// Keys with no state mapping need only an empty state. The scripted output is float16, and its
// values are multiples of 1/64, which half precision holds exactly. With latent[0] = 1, sample 63
// reads back as 63/64 − 1 = −0.015625 after widening.
TEST(PocketTtsMimiTest, HalfPrecisionAudioIsWidenedAndNoStateIsNeededWithoutPairs) {
  const std::string name = testName();
  ml::ScriptedModel script;
  script.predict = [](const ml::ScriptedCall& call) {
    ml::MultiArray audio({1, 1, 1920}, ml::DataType::float16);
    for (int64_t i = 0; i < 1920; ++i) audio.setValue(i, double(i % 64) / 64.0 - call.input("latent").value(0));
    return ml::DictionaryFeatureProvider({{"pcm", audio}});
  };
  ml::ScriptedModels::registerScript(name, script);
  PocketTtsMimiKeys keys;
  keys.audioOutput = "pcm";
  Synthesizer::MimiState state;
  const auto frame = Synthesizer::runMimiDecoder(latentFor(1, 0), state, *ml::ScriptedModels::makeModel(name), keys);
  ml::ScriptedModels::unregisterScript(name);
  ASSERT_EQ(frame.size(), 1920u);
  for (std::size_t i : {0u, 63u, 1919u}) EXPECT_EQ(frame[i], float(i % 64) / 64.0f - 1.0f);
}

// Each case breaks one precondition of runMimiDecoder and checks that the message names the
// missing tensor or output.
TEST(PocketTtsMimiTest, MissingStateAndOutputsAreNamed) {
  tolvane::test::TemporaryFolder folder;
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.mimiModel();
  const auto keys = ScriptedPocketTtsPack::mimiKeys();
  const auto initial = Synthesizer::loadMimiInitialState(folder.path(), keys);
  auto noAudio = keys;
  noAudio.audioOutput = "gone";
  auto noState = keys;
  // Renaming the first mapping's output makes the model's reply lack it, while its input is still
  // present in the state.
  noState.stateMapping[0].output = "gone";
  const std::string firstInput = keys.stateMapping[0].input;
  auto missing = initial;
  missing.tensors.erase(firstInput);
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { Synthesizer::runMimiDecoder(latentFor(1, 0), missing, *model, keys); },
       "Mimi state missing tensor '" + firstInput + "'"},
      {[&] {
         auto state = initial;
         Synthesizer::runMimiDecoder(latentFor(1, 0), state, *model, noAudio);
       },
       "Missing Mimi audio output"},
      {[&] {
         auto state = initial;
         Synthesizer::runMimiDecoder(latentFor(1, 0), state, *model, noState);
       },
       "Missing Mimi state output: gone (for " + firstInput + ")"},
      {[&] {
         auto state = initial;
         // One value short of the 32 the decoder requires.
         Synthesizer::runMimiDecoder(std::vector<float>(31, 0.0f), state, *model, keys);
       },
       "Mimi latent has 31 values, expected 32"},
  };
  for (const auto& [call, message] : cases) EXPECT_EQ(errorText(call), "Processing failed: " + message);
}

}  // namespace pocket_tts_synthesizer_mimi_tests
}  // namespace tessaro
