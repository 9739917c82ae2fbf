/*
 * Tests flowDecode, which passes seeded Gaussian noise as latent_init and the transformer output
 * as transformer_out to a flow decoder model and returns a 32-value latent. The transformer output
 * may be strided or half precision, and it must hold at least 1024 values. The scripted pack's
 * flow model records each call, so the tests can inspect exactly what was passed in. ScriptGuard
 * registers ad-hoc scripts so the tests can vary the decoder's output names and types.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/ml/Float16.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace pocket_tts_synthesizer_flow_tests {

namespace ml = platform::ml;
using Synthesizer = PocketTtsSynthesizer;
using tolvane::test::errorText;
using tolvane::test::ScriptedPocketTtsPack;

std::string testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Builds a 1x1x1024 float ramp (element i is 0.001·i) and overwrites its first two entries so they
// can be traced. With (7, 3), the tests expect the decoded latent to start with 7, 3.
ml::MultiArray transformerOutput(float first, float second) {
  ml::MultiArray array({1, 1, 1024}, ml::DataType::float32);
  for (int64_t i = 0; i < 1024; ++i) array.setValue(i, 0.001 * double(i));
  array.setValue(0, first);
  array.setValue(1, second);
  return array;
}

// Registers a scripted model under a name for the guard's lifetime and unregisters it on
// destruction, so one test's scripts don't outlive it. model() builds a model bound to that
// script.
class ScriptGuard {
public:
  ScriptGuard(const std::string& name, ml::ScriptFunction function) : name_(name) {
    ml::ScriptedModel model;
    model.predict = std::move(function);
    handle_ = ml::ScriptedModels::registerScript(name, std::move(model));
  }
  ~ScriptGuard() { ml::ScriptedModels::unregisterScript(name_); }
  std::shared_ptr<ml::Model> model() const { return ml::ScriptedModels::makeModel(name_); }
  const ml::ScriptHandle& handle() const { return *handle_; }

private:
  std::string name_;
  std::shared_ptr<ml::ScriptHandle> handle_;
};

TEST(PocketTtsFlowTest, TheDecoderGetsSeededNoiseAndTheTransformerOutput) {
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.flowModel();
  for (const float temperature : {0.7f, 0.0f, 2.0f}) {
    pack.flowScript().clearRecords();
    // Two generators with the same seed: the reference replays the 32 draws flowDecode should
    // make, so both the noise values and the final RNG state must match.
    SeededRNG rng(1234);
    SeededRNG reference(1234);
    const auto latent = Synthesizer::flowDecode(transformerOutput(7, 3), temperature, *model, rng);
    std::vector<float> noise;
    for (int i = 0; i < 32; ++i) noise.push_back(reference.gaussian(temperature));
    EXPECT_EQ(rng.state, reference.state) << "64 bounded draws per latent";

    const auto calls = pack.flowScript().calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto init = calls[0].inputs.multiArray("latent_init");
    const auto conditioning = calls[0].inputs.multiArray("transformer_out");
    ASSERT_TRUE(init && conditioning);
    EXPECT_EQ(init->shape(), (std::vector<int64_t>{1, 32}));
    EXPECT_EQ(init->floatValues(), noise);
    EXPECT_EQ(conditioning->shape(), (std::vector<int64_t>{1, 1024}));
    EXPECT_EQ(conditioning->floatValues(), transformerOutput(7, 3).floatValues());
    ASSERT_EQ(latent.size(), 32u);
    EXPECT_EQ(latent[0], 7.0f);
    EXPECT_EQ(latent[1], 3.0f);
    EXPECT_EQ(std::vector<float>(latent.begin() + 2, latent.end()), std::vector<float>(noise.begin() + 2, noise.end()));
    // A zero temperature makes every draw zero, yet the state check above still requires the
    // generator to advance as far as at other temperatures.
    if (temperature == 0.0f) {
      EXPECT_TRUE(std::all_of(noise.begin(), noise.end(), [](float v) { return v == 0.0f; }));
    }
  }
}

TEST(PocketTtsFlowTest, TransformerOutputsAreReadThroughStridesAndWidenedFromHalfPrecision) {
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.flowModel();
  ml::MultiArray wide({2048}, ml::DataType::float32);
  for (int64_t i = 0; i < 2048; ++i) wide.setValue(i, double(i));
  // Stride 2 in the last axis makes element i of the view read 2·i from the 2048-value ramp. The
  // half-precision array holds the same 2·i values, integers up to 2046, which float16 stores
  // exactly. Both inputs must reach the decoder as 2·i.
  const auto everyOther = ml::MultiArray::view(wide, 0, {1, 1, 1024}, {2048, 2048, 2});
  ml::MultiArray half({1, 1, 1024}, ml::DataType::float16);
  for (int64_t i = 0; i < 1024; ++i) half.setValue(i, double(i) * 2);
  for (const auto& output : {everyOther, half}) {
    pack.flowScript().clearRecords();
    SeededRNG rng(1);
    Synthesizer::flowDecode(output, 0.7f, *model, rng);
    const auto passed = pack.flowScript().calls().at(0).inputs.multiArray("transformer_out");
    ASSERT_TRUE(passed);
    for (int64_t i : {0, 1, 511, 1023}) EXPECT_EQ(passed->value(i), double(2 * i));
  }
  SeededRNG rng(1);
  EXPECT_EQ(errorText([&] {
              Synthesizer::flowDecode(ml::MultiArray({1, 1, 32}, ml::DataType::float32), 0.7f, *model, rng);
            }),
            "Processing failed: flowlm_step transformer output has 32 values, expected at least 1024");
}

TEST(PocketTtsFlowTest, TheLatentIsTheFirstOutputWhenNoneIsNamedLatentFinal) {
  // Its only output is named var_99 and echoes latent_init, so the returned latent must equal the
  // seed-3 noise. That shows flowDecode falls back to the first output.
  const ScriptGuard renamed(testName() + "/renamed", [](const ml::ScriptedCall& call) {
    return ml::DictionaryFeatureProvider({{"var_99", call.input("latent_init")}});
  });
  SeededRNG rng(3);
  SeededRNG reference(3);
  const auto latent = Synthesizer::flowDecode(transformerOutput(0, 0), 1.0f, *renamed.model(), rng);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(latent[std::size_t(i)], reference.gaussian(1.0f));

  // A script with no outputs and one whose latent_final is a string are both refused with the same
  // message.
  const ScriptGuard none(testName() + "/none", [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; });
  const ScriptGuard text(testName() + "/text", [](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider({{"latent_final", ml::FeatureValue::string("no")}});
  });
  for (const auto* script : {&none, &text}) {
    EXPECT_EQ(errorText([&] { Synthesizer::flowDecode(transformerOutput(0, 0), 1.0f, *script->model(), rng); }),
              "Processing failed: Missing fused flow decoder latent_final output");
  }
}

}  // namespace pocket_tts_synthesizer_flow_tests
}  // namespace tessaro
