/*
 * Checks how PocketTtsMimiKeys::discover reads a decoder's model description: it picks the audio
 * output, pairs each state input with an output, and records input shapes. The decoder helper
 * builds float32 descriptions from name and shape lists. The first test passes them through a
 * registered scripted model, and the refusal tests hand them to discover directly. Pairing goes by
 * equal name first, then by equal shape, with outputs taken in trailing-number order and inputs in
 * the fixed stateOrder.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsMimiKeys.h"

#include "platform/ml/ScriptedModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace pocket_tts_mimi_keys_tests {

namespace ml = platform::ml;
using Keys = PocketTtsMimiKeys;
using Pair = PocketTtsMimiKeys::StatePair;
using tolvane::test::errorText;

// Name and shape of one array feature, used to describe a decoder compactly.
struct Feature {
  std::string name;
  std::vector<int64_t> shape;
};

// Every input and output is made a float32 array feature, so only names and shapes vary between
// cases.
ml::ModelDescription decoder(const std::vector<Feature>& inputs, const std::vector<Feature>& outputs) {
  ml::ModelDescription description;
  for (const auto& f : inputs)
    description.inputs.push_back(ml::ModelDescription::arrayFeature(f.name, ml::DataType::float32, f.shape));
  for (const auto& f : outputs)
    description.outputs.push_back(ml::ModelDescription::arrayFeature(f.name, ml::DataType::float32, f.shape));
  return description;
}

TEST(PocketTtsMimiKeysTest, StatesPairByNameOrByShapeInTrailingNumberOrder) {
  // Outputs listed out of order; two state inputs share the shape [1, 512, 6].
  const auto description = decoder(
      {{"latent", {1, 1, 32}}, {"conv0_first", {1}}, {"conv0_prev", {1, 512, 6}}, {"attn0_cache", {1, 512, 6}},
       {"upsample_partial", {1, 512, 2}}, {"extra_input", {3}}},
      {{"var_12", {1, 512, 6}},
       {"audio_a", {1, 1, 1920}},
       {"upsample_partial", {9, 9}},  // same name: paired whatever its shape
       {"var_3", {1, 512, 6}},
       {"audio_b", {1, 1, 1920}},
       {"var_7", {1}},
       {"unused_99", {1, 512, 6}}});
  // The model is made before the script is unregistered, and discover is called on that model
  // afterwards.
  ml::ScriptedModel script;
  script.description = description;
  ml::ScriptedModels::registerScript("pocket-mimi-keys", script);
  const auto model = ml::ScriptedModels::makeModel("pocket-mimi-keys");
  ml::ScriptedModels::unregisterScript("pocket-mimi-keys");
  const Keys keys = Keys::discover(*model);
  // Both audio outputs have shape [1, 1, 1920]; the first one listed, audio_a, is taken.
  EXPECT_EQ(keys.audioOutput, "audio_a");
  // Fixed order: upsample_partial, attn0_cache, …, conv0_prev, conv0_first.
  EXPECT_EQ(keys.stateMapping, (std::vector<Pair>{{"upsample_partial", "upsample_partial"},
                                                  {"attn0_cache", "var_3"},
                                                  {"conv0_prev", "var_12"},
                                                  {"conv0_first", "var_7"}}));
  // Five entries: the four paired state inputs plus extra_input, which has no output yet still
  // gets its shape recorded; latent is left out.
  EXPECT_EQ(keys.stateShapes.size(), 5u);
  EXPECT_FALSE(keys.stateShapes.contains("latent"));
  EXPECT_EQ(keys.stateShapes.at("extra_input"), (std::vector<int64_t>{3}));
}

TEST(PocketTtsMimiKeysTest, RefusalsNameWhatIsMissing) {
  // The output "audio" has shape [1, 1920] rather than [1, 1, 1920], so no audio output is found.
  EXPECT_EQ(errorText([] { Keys::discover(decoder({{"attn0_cache", {1}}}, {{"audio", {1, 1920}}, {"s", {1}}})); }),
            "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
  EXPECT_EQ(errorText([] {
              Keys::discover(decoder({{"attn0_cache", {1, 2, 3}}}, {{"audio", {1, 1, 1920}}, {"other", {1, 3, 2}}}));
            }),
            "PocketTTS Mimi decoder: no output of shape [1, 2, 3] for state input 'attn0_cache'");
  // Two inputs of one shape and only one output of it: the later input in the order goes without.
  try {
    // attn1_cache is listed first, but attn0_cache comes earlier in the fixed order and takes the
    // only [4] output.
    Keys::discover(decoder({{"attn1_cache", {4}}, {"attn0_cache", {4}}}, {{"audio", {1, 1, 1920}}, {"o", {4}}}));
    FAIL();
  } catch (const Keys::DiscoveryError& error) {
    EXPECT_EQ(error.kind(), Keys::DiscoveryError::Kind::unmatchedStateInput);
    EXPECT_STREQ(error.what(), "PocketTTS Mimi decoder: no output of shape [4] for state input 'attn1_cache'");
  }
}

// The fixed order has 24 names, with convtr1_partial in the middle at index 12.
TEST(PocketTtsMimiKeysTest, TheFixedOrderHasTheDecodersTwentyFourStates) {
  const auto& order = Keys::stateOrder();
  ASSERT_EQ(order.size(), 24u);
  EXPECT_EQ(order.front(), "upsample_partial");
  EXPECT_EQ(order[12], "convtr1_partial");
  EXPECT_EQ(order.back(), "conv_final_first");
}

}  // namespace pocket_tts_mimi_keys_tests
}  // namespace tessaro::test
