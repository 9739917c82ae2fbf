/*
 * Tests the g2pW polyphone chooser against a scripted model whose logits depend only on the target
 * token position it is asked about. Each test builds the model through the fixture, which
 * registers a script under a per-test name, keeps the handle that records every prediction call,
 * and unregisters the script in TearDown. The tests check that each target gets its own prediction
 * and its best candidate. They also check how ties, NaN and short outputs are settled, which logit
 * data types are read, which targets are dropped before any prediction, how a missing output
 * fails, and where long text is cut off.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2pwModel.h"

#include "platform/ml/ScriptedModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

namespace ml = platform::ml;

// Labels sorted: ㄉㄜ˙ (0), ㄉㄧˊ (1), ㄉㄧˋ (2), ㄏㄠˇ (3), ㄏㄠˋ (4), ㄒㄧㄥˊ (5), ㄓㄨㄥ (6), ㄓㄨㄥˋ (7)
constexpr const char* kCatalog =
    "的\tㄉㄜ˙\n的\tㄉㄧˊ\n的\tㄉㄧˋ\n好\tㄏㄠˇ\n好\tㄏㄠˋ\n行\tㄒㄧㄥˊ\n中\tㄓㄨㄥ\n中\tㄓㄨㄥˋ\n";

// Vocabulary with [CLS]=2 and [SEP]=3, so a text like 的好的 becomes [CLS] 的 好 的 [SEP]: five real
// tokens, with character index i at token position i+1.
MandarinBertTokenizer tokenizer() {
  return MandarinBertTokenizer({{"[PAD]", 0}, {"[UNK]", 1}, {"[CLS]", 2}, {"[SEP]", 3}, {"的", 4}, {"好", 5}});
}

// Fixture that wires a scripted model, the tokenizer and the catalog into a MandarinG2pwModel, and
// removes the script after each test.
class MandarinG2pwModelTest : public ::testing::Test {
 protected:
  // The model answers the scores `scoresAt(target position)` as an array of `type`.
  std::shared_ptr<MandarinG2pwModel> model(std::function<std::vector<double>(int32_t)> scoresAt,
                                           ml::DataType type = ml::DataType::float32,
                                           std::string outputName = "logits", int maxLength = 16) {
    ml::ScriptedModel scripted;
    // The script reads the first int32 of target_position, asks scoresAt for that position, and
    // returns a 1×N array under outputName, so a test can make each target's answer differ or
    // rename the output.
    scripted.predict = [scoresAt, type, outputName](const ml::ScriptedCall& call) {
      const int32_t position = call.input("target_position").data<int32_t>()[0];
      const std::vector<double> scores = scoresAt(position);
      ml::DictionaryFeatureProvider outputs;
      outputs.set(outputName, ml::MultiArray::fromValues({1, static_cast<int64_t>(scores.size())}, type, scores));
      return outputs;
    };
    // The handle keeps every call's inputs for later checks. Registering again under the same
    // name, as the ties test does per row, comes after unregistering that name.
    handle = ml::ScriptedModels::registerScript(name, scripted);
    return std::make_shared<MandarinG2pwModel>(ml::ScriptedModels::makeModel(name), tokenizer(),
                                               MandarinPolyphoneCatalog(kCatalog), maxLength);
  }
  void TearDown() override { ml::ScriptedModels::unregisterScript(name); }

  // Built from the running test's name, so each test's script has its own registry entry.
  const std::string name = std::string("g2pw-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::shared_ptr<ml::ScriptHandle> handle;
};

// Checks that every target runs one prediction with the same ids and its own position, and is
// scored from that prediction alone.
TEST_F(MandarinG2pwModelTest, EachTargetTakesItsBestCandidateFromItsOwnPrediction) {
  // At token position 1 the second reading of 的 wins, at position 3 the third.
  auto g2pw = model([](int32_t position) {
    std::vector<double> scores(8, 0.0);
    // Target at character 0 sits at token 1 and gets ㄉㄧˊ (label 1); target at character 2 sits at
    // token 3 and gets ㄉㄧˋ (label 2).
    scores[position == 1 ? 1 : 2] = 5.0;
    // Label 6 has the top score but belongs to 中, so only 的's labels 0, 1 and 2 compete.
    scores[6] = 9.0;  // not a candidate of 的
    return scores;
  });
  const std::map<int, std::string> chosen = g2pw->disambiguate({"的", "好", "的"}, {0, 2});
  EXPECT_EQ(chosen, (std::map<int, std::string>{{0, "ㄉㄧˊ"}, {2, "ㄉㄧˋ"}}));
  const auto calls = handle->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].inputs.multiArray("input_ids")->values(), calls[1].inputs.multiArray("input_ids")->values());
  // Ids are padded to the maxLength of 16 whatever the text length.
  EXPECT_EQ(calls[0].inputs.multiArray("input_ids")->shape(), (std::vector<int64_t>{1, 16}));
  EXPECT_EQ(calls[0].inputs.multiArray("target_position")->values(), std::vector<double>{1});
  EXPECT_EQ(calls[1].inputs.multiArray("target_position")->values(), std::vector<double>{3});
  // Token 0 is [CLS]; the mask covers the five real tokens (indexes 0–4) and is zero from index 5
  // on.
  EXPECT_EQ(calls[0].inputs.multiArray("input_ids")->value(0), 2.0);
  EXPECT_EQ(calls[0].inputs.multiArray("attention_mask")->value(4), 1.0);
  EXPECT_EQ(calls[0].inputs.multiArray("attention_mask")->value(5), 0.0);
}

// Each row gives the logits for a lone 的 whose candidates are labels 0, 1, 2.
TEST_F(MandarinG2pwModelTest, TiesNaNAndOutOfRangeCandidatesFollowTheChoiceRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<double> scores;
    const char* expected;
  } rows[] = {
      {{0, 3, 3, 0, 0, 0, 0, 0}, "ㄉㄧˊ"},        // tie: the earlier candidate
      {{nan, nan, 1, 0, 0, 0, 0, 0}, "ㄉㄧˋ"},    // NaN never wins
      {{nan, nan, nan, 0, 0, 0, 0, 0}, "ㄉㄜ˙"},  // nothing scores: the first candidate
      {{0.5, 2}, "ㄉㄧˊ"},                          // candidate 2 is past the output
      {{}, "ㄉㄜ˙"},                                // every candidate past the output
      {{-1e30, -2e30, -3e30}, "ㄉㄜ˙"},
  };
  for (const auto& row : rows) {
    auto g2pw = model([&row](int32_t) { return row.scores; });
    EXPECT_EQ(g2pw->disambiguate({"的"}, {0}), (std::map<int, std::string>{{0, row.expected}}));
    // Unregistered per row so the next row can register a new script under the fixture's name.
    ml::ScriptedModels::unregisterScript(name);
  }
}

// Label 4 (ㄏㄠˋ) scores 7 over label 3's 2 in every type, so the values, not raw bits, are
// compared.
TEST_F(MandarinG2pwModelTest, Float16AndIntegerLogitsAreReadAsValues) {
  for (const ml::DataType type : {ml::DataType::float16, ml::DataType::int32, ml::DataType::float64}) {
    auto g2pw = model([](int32_t) { return std::vector<double>{0, 0, 0, 2, 7, 0, 0, 0}; }, type);
    EXPECT_EQ(g2pw->disambiguate({"好"}, {0}), (std::map<int, std::string>{{0, "ㄏㄠˋ"}}));
  }
}

// Checks that out-of-range, unknown or truncated targets are dropped before any prediction is
// made.
TEST_F(MandarinG2pwModelTest, TargetsItCannotDecideAreLeftOutWithoutAPrediction) {
  auto g2pw = model([](int32_t) { return std::vector<double>(8, 1.0); });
  EXPECT_TRUE(g2pw->disambiguate({"的", "好"}, {}).empty());
  EXPECT_EQ(handle->predictionCount(), 0);
  // 3 is past the text, -1 before it, "a" is not in the catalog.
  EXPECT_TRUE(g2pw->disambiguate({"的", "a"}, {2, -1, 1}).empty());
  EXPECT_EQ(handle->predictionCount(), 0);
  // With 16 tokens 14 characters fit: index 13 is decided, 14 is cut off.
  const std::vector<std::string> longText(20, "的");
  EXPECT_EQ(g2pw->disambiguate(longText, {13, 14, 19}), (std::map<int, std::string>{{13, "ㄉㄜ˙"}}));
  EXPECT_EQ(handle->predictionCount(), 1);
}

// The model answers under "scores", so the expected "logits" is missing and the whole call throws
// rather than returning partial results.
TEST_F(MandarinG2pwModelTest, AMissingOutputFailsTheWholeCall) {
  auto g2pw = model([](int32_t) { return std::vector<double>(8, 1.0); }, ml::DataType::float32, "scores");
  try {
    g2pw->disambiguate({"的", "好"}, {0, 1});
    FAIL();
  } catch (const MandarinG2pwModel::InferenceError& error) {
    EXPECT_EQ(error.kind(), MandarinG2pwModel::InferenceError::Kind::missingOutput);
    EXPECT_EQ(std::string(error.what()), "g2pW model output 'logits' is missing");
  }
  // Checks the message format of the shape-mismatch error built directly.
  EXPECT_EQ(std::string(MandarinG2pwModel::InferenceError::shapeMismatch(
                            "expected 512 elements for shape [1, 512], got 3").what()),
            "g2pW shape mismatch: expected 512 elements for shape [1, 512], got 3");
}

// With 512 tokens, 510 characters fit (indexes 0–509); 509 ties and takes 中's first candidate,
// label 6.
TEST_F(MandarinG2pwModelTest, AtTheFullLengthTheLastKeptCharacterIs509) {
  auto g2pw = model([](int32_t) { return std::vector<double>(8, 1.0); }, ml::DataType::float32, "logits", 512);
  const std::vector<std::string> text(600, "中");
  EXPECT_EQ(g2pw->disambiguate(text, {509, 510}), (std::map<int, std::string>{{509, "ㄓㄨㄥ"}}));
}

}  // namespace
}  // namespace tessaro
