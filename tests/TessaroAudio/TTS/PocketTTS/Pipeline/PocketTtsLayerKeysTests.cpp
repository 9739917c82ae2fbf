/*
 * Tests PocketTtsLayerKeys. discover classifies a model's output features by their whole shape
 * into per-layer caches, positions, a transformer output and an end-of-speech logit, then orders
 * them by layer and checks their counts. Count errors are raised before missing FlowLM outputs
 * are. aneKeys produces fixed, index-numbered names for Neural Engine exports. trailingNumber
 * reads the run of ASCII digits that ends a name; position ordering follows it.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

namespace ml = platform::ml;
using Keys = PocketTtsLayerKeys;
using Kind = PocketTtsLayerKeys::ModelKind;
using tolvane::test::errorText;
using Names = std::vector<std::string>;

// The four shapes discover classifies by. An output with any other shape, such as an audio output
// of [1, 1, 1920], is ignored.
const std::vector<int64_t> kCache{2, 1, 512, 16, 64};
const std::vector<int64_t> kPosition{1};
const std::vector<int64_t> kTransformer{1, 1, 1024};
const std::vector<int64_t> kEos{1, 1, 1};

struct Output {
  std::string name;
  std::vector<int64_t> shape;
};

// Wraps each name and shape as a float32 array output of a model description.
ml::ModelDescription described(const std::vector<Output>& outputs) {
  ml::ModelDescription description;
  for (const auto& output : outputs)
    description.outputs.push_back(ml::ModelDescription::arrayFeature(output.name, ml::DataType::float32, output.shape));
  return description;
}

// A step model as exported: caches "new_cache_<2i+1>_k" and positions "pos_<i>" for each layer.
std::vector<Output> exportedModel(int caches, int positions, bool transformer, bool eos) {
  // Outputs are emitted in reverse layer order, so a correct result proves that discover sorts
  // them. The cache of layer i uses the odd number 2i + 1.
  std::vector<Output> outputs;
  for (int i = caches - 1; i >= 0; --i) outputs.push_back({"new_cache_" + std::to_string(2 * i + 1) + "_k", kCache});
  for (int i = positions - 1; i >= 0; --i) outputs.push_back({"pos_" + std::to_string(i), kPosition});
  if (transformer) outputs.push_back({"hidden", kTransformer});
  if (eos) outputs.push_back({"eos", kEos});
  return outputs;
}

TEST(PocketTtsLayerKeysTest, DiscoveryRefusesWrongCountsAndMissingFlowLMOutputsInThatOrder) {
  struct Case {
    std::vector<Output> outputs;
    Kind kind;
    int64_t layers;
    std::string model;
    std::string message;
  };
  // Cases in order: 6 caches against 5 positions is a position mismatch; a cond model with 24
  // caches for 6 layers fails the count. The count error wins even when FlowLM outputs are also
  // absent. A missing transformer or eos output is reported with which of the two was found.
  const std::vector<Case> cases = {
      {exportedModel(6, 5, true, true), Kind::flowlm, 6, "flowlm_step",
       "PocketTTS layer-key discovery on flowlm_step: 6 cache outputs but 5 position outputs"},
      {exportedModel(24, 24, false, false), Kind::cond, 6, "cond_prefill",
       "PocketTTS layer-key discovery on cond_prefill: expected 6 cache outputs, found 24"},
      // Counts come before the FlowLM outputs.
      {exportedModel(24, 3, false, false), Kind::flowlm, 6, "flowlm_step",
       "PocketTTS layer-key discovery on flowlm_step: expected 6 cache outputs, found 24"},
      {exportedModel(6, 6, true, false), Kind::flowlm, 6, "flowlm_step",
       "PocketTTS flowlm_step missing flowlm outputs (transformer=true, eos=false)"},
      {exportedModel(6, 6, false, true), Kind::flowlm, 6, "flowlm_step",
       "PocketTTS flowlm_step missing flowlm outputs (transformer=false, eos=true)"},
      // Shapes are compared whole: [1, 1024] and [1, 1, 1, 1] are neither output.
      {{{"new_cache_1_k", kCache}, {"p", kPosition}, {"t", {1, 1024}}, {"e", {1, 1, 1, 1}}}, Kind::flowlm, 1, "m",
       "PocketTTS m missing flowlm outputs (transformer=false, eos=false)"},
  };
  for (const auto& c : cases) {
    // errorText returns the thrown message, so each case checks the exact text.
    EXPECT_EQ(errorText([&] { Keys::discover(described(c.outputs), c.kind, c.layers, c.model); }), c.message);
  }
  try {
    // The first case again, this time checking the error's kind and model name.
    Keys::discover(described(exportedModel(6, 5, true, true)), Kind::flowlm, 6, "flowlm_step");
    FAIL();
  } catch (const Keys::DiscoveryError& error) {
    EXPECT_EQ(error.kind(), Keys::DiscoveryError::Kind::positionMismatch);
    EXPECT_EQ(error.modelName(), "flowlm_step");
  }
}

TEST(PocketTtsLayerKeysTest, DiscoveredNamesComeInLayerOrder) {
  // Outputs exported in reverse come back in layer order: caches by layer number, positions by
  // trailing number.
  const auto flowlm = Keys::discover(described(exportedModel(6, 6, true, true)), Kind::flowlm, 6, "flowlm_step");
  EXPECT_EQ(flowlm.cacheKeys, (Names{"new_cache_1_k", "new_cache_3_k", "new_cache_5_k", "new_cache_7_k",
                                     "new_cache_9_k", "new_cache_11_k"}));
  EXPECT_EQ(flowlm.positionKeys, (Names{"pos_0", "pos_1", "pos_2", "pos_3", "pos_4", "pos_5"}));
  EXPECT_EQ(flowlm.transformerOut, "hidden");
  EXPECT_EQ(flowlm.eosLogit, "eos");
  EXPECT_FALSE(flowlm.vCacheKeys);

  // A cond model keeps neither FlowLM name, even when it has the shapes.
  const auto cond = Keys::discover(described(exportedModel(6, 6, true, true)), Kind::cond, 6, "cond_prefill");
  EXPECT_FALSE(cond.transformerOut);
  EXPECT_FALSE(cond.eosLogit);
  EXPECT_EQ(cond.cacheKeys, flowlm.cacheKeys);

  // Cache order by the layer of new_cache_<n>_ (1 and 2 are both layer 0,
  // ties by text); names off the pattern last. Positions by trailing number,
  // names without one last.
  const auto ordered = Keys::discover(described({{"cache_a", kCache},
                                                 {"new_cache_3_x", kCache},
                                                 {"new_cache_2_a", kCache},
                                                 {"new_cache_1_y", kCache},
                                                 {"pos_b", kPosition},
                                                 {"pos_10", kPosition},
                                                 {"pos_a", kPosition},
                                                 {"pos_2", kPosition},
                                                 {"audio", {1, 1, 1920}}}),
                                      Kind::cond, 4, "cond_prefill");
  EXPECT_EQ(ordered.cacheKeys, (Names{"new_cache_1_y", "new_cache_2_a", "new_cache_3_x", "cache_a"}));
  EXPECT_EQ(ordered.positionKeys, (Names{"pos_2", "pos_10", "pos_a", "pos_b"}));

  // Of several transformer or end-of-speech outputs the last one met wins.
  auto outputs = exportedModel(1, 1, true, true);
  outputs.push_back({"hidden_late", kTransformer});
  outputs.push_back({"eos_late", kEos});
  const auto late = Keys::discover(described(outputs), Kind::flowlm, 1, "flowlm_step");
  EXPECT_EQ(late.transformerOut, "hidden_late");
  EXPECT_EQ(late.eosLogit, "eos_late");
}

TEST(PocketTtsLayerKeysTest, FixedNamesOfTheNeuralEngineExports) {
  // For two flowlm layers: k, v and position names indexed from 0, plus the fixed transformer and
  // eos names.
  const auto flowlm = Keys::aneKeys(2, Kind::flowlm);
  EXPECT_EQ(flowlm.cacheKeys, (Names{"new_k_cache0", "new_k_cache1"}));
  EXPECT_EQ(flowlm.vCacheKeys, (Names{"new_v_cache0", "new_v_cache1"}));
  EXPECT_EQ(flowlm.positionKeys, (Names{"new_position0", "new_position1"}));
  EXPECT_EQ(flowlm.transformerOut, "transformer_out");
  EXPECT_EQ(flowlm.eosLogit, "is_eos");

  // A cond model gets 24 k-cache names numbered 0 to 23, and no transformer or eos name.
  const auto cond = Keys::aneKeys(24, Kind::cond);
  EXPECT_EQ(cond.cacheKeys.size(), 24u);
  EXPECT_EQ(cond.cacheKeys.back(), "new_k_cache23");
  EXPECT_FALSE(cond.transformerOut);
  EXPECT_FALSE(cond.eosLogit);

  // Zero layers gives empty lists. For flowlm, vCacheKeys is present but empty.
  const auto none = Keys::aneKeys(0, Kind::flowlm);
  EXPECT_TRUE(none.cacheKeys.empty());
  EXPECT_TRUE(none.vCacheKeys->empty());
  EXPECT_TRUE(none.positionKeys.empty());
}

TEST(PocketTtsLayerKeysTest, TrailingNumberReadsOnlyAsciiNumeralsThatFit) {
  struct Case {
    std::string text;
    std::optional<int64_t> number;
  };
  // Leading zeros are allowed ("pos_007" reads 7). INT64_MAX is the largest accepted value, and
  // one more is refused.
  const std::vector<Case> cases = {
      {"pos_10", 10},
      {"pos_007", 7},
      {"42", 42},
      {"pos_b", std::nullopt},
      {"", std::nullopt},
      {"x9223372036854775807", INT64_MAX},
      {"x9223372036854775808", std::nullopt},  // past 64 bits
      {"x-5", 5},                              // a sign is no numeral
      {"x١٢", std::nullopt},         // Arabic-Indic digits are numerals, but not ASCII ones
      {"x1٢", std::nullopt},              // a run mixing both does not read either
      {"x½", std::nullopt},               // ½ is numeric and ends the run
      {"x٢a7", 7},                        // the run stops at the letter
  };
  // The name is streamed with the assertion so a failure shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(Keys::trailingNumber(c.text), c.number) << c.text;
}

TEST(PocketTtsLayerKeysTest, OddCacheNamesSortLastWithoutFailing) {
  // Cache names whose number is missing, signed, too large or unterminated.
  const auto keys = Keys::discover(described({{"new_cache_x_1", kCache},
                                              {"new_cache_-1_a", kCache},
                                              {"new_cache_99999999999999999999_a", kCache},
                                              {"new_cache_5", kCache},
                                              {"new_cache__a", kCache},
                                              {"new_cache_+3_a", kCache},
                                              {"p0", kPosition}, {"p1", kPosition}, {"p2", kPosition},
                                              {"p3", kPosition}, {"p4", kPosition}, {"p5", kPosition}}),
                                   Kind::cond, 6, "cond_prefill");
  // -1 gives (-2) / 2 = -1, +3 gives 1; the rest have no key and go by text.
  EXPECT_EQ(keys.cacheKeys, (Names{"new_cache_-1_a", "new_cache_+3_a", "new_cache_5", "new_cache_99999999999999999999_a",
                                   "new_cache__a", "new_cache_x_1"}));
}

}  // namespace
}  // namespace tessaro::test
