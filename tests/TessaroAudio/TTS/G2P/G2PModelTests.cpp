/*
 * Tests G2PModel against scripted CoreML encoder and decoder models written into a temporary
 * folder beside a generated g2p_vocab.json. The encoder echoes its input ids. Each decoder step
 * checks the position ids and causal mask it receives before asking the current DecoderRule for
 * next-token scores, so wrong inputs surface as an unexpected phoneme. The tests cover greedy
 * decoding, unknown characters, replaced special ids, tie and NaN handling, the 64-id cap, asset
 * errors with and without CI, and one-time loading.
 */
#include "TessaroAudio/TTS/G2P/G2PModel.h"
#include "TessaroAudio/TTS/G2P/G2PModelError.h"

#include "platform/core/Environment.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>

#include <unistd.h>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;

// Letters a…z have grapheme ids 4…29; the decoder spells grapheme id g as
// phoneme id g + 10, whose phoneme text is the capital letter.
constexpr int kFirstLetterId = 4;
constexpr int kPhonemeOffset = 10;

// What the scripted decoder does for one step: the ids decoded so far and the
// encoder's ids in, the scores of the next token out.
using DecoderRule = std::function<std::vector<float>(const std::vector<int>& decoded, const std::vector<int>& encoded)>;

// Guards currentRule, which is global because decoderStep is a plain function. Tests replace the
// rule while a decoder may be reading it.
std::mutex ruleMutex;
DecoderRule currentRule;

// Every score vector has this length, and its last slot, id 39, is the decoder's answer for wrong
// inputs.
constexpr int kVocabularySize = 40;

// Gives id a score of 5 and every other slot -1, so argmax picks id; id must lie in 0..39.
std::vector<float> oneHot(int id) {
  std::vector<float> scores(kVocabularySize, -1.0f);
  scores[static_cast<size_t>(id)] = 5.0f;
  return scores;
}

// Spells the encoder's ids back, one per step, ending with its end id.
std::vector<float> spellBack(const std::vector<int>& decoded, const std::vector<int>& encoded) {
  // decoded[0] and encoded[0] are both the start id, so decoded.size() indexes the next encoder
  // letter. For "cat", with five encoder ids, steps one to three answer c, a and t plus 10, and
  // step four answers 2, which ends decoding.
  const size_t next = decoded.size();
  if (next >= encoded.size() - 1) return oneHot(2);
  return oneHot(encoded[next] + kPhonemeOffset);
}

// Reads a MultiArray's values back as ints, which is how ids reach the scripted models.
std::vector<int> ints(const ml::MultiArray& array) {
  std::vector<int> out;
  for (double v : array.values()) out.push_back(static_cast<int>(v));
  return out;
}

// The decoder answers by the rule only when positions and mask are right;
// otherwise it answers a phoneme no test expects.
ml::DictionaryFeatureProvider decoderStep(const ml::ScriptedCall& call) {
  const auto decoded = ints(call.input("decoder_input_ids"));
  const auto encoded = ints(call.input("encoder_hidden_states"));
  const auto positions = ints(call.input("position_ids"));
  const auto mask = call.input("causal_mask");
  const auto n = static_cast<int64_t>(decoded.size());
  // Inputs count as right only if there is one position per decoded id, each equal to its index
  // plus 2. The mask must also be 1×n×n, with 0 on and below the diagonal and -10000 above it.
  bool right = mask.shape() == std::vector<int64_t>{1, n, n} && positions.size() == decoded.size();
  for (int64_t i = 0; right && i < n; ++i) right = positions[static_cast<size_t>(i)] == i + 2;
  for (int64_t j = 0; right && j < n; ++j) {
    for (int64_t k = 0; right && k < n; ++k) right = mask.value({0, j, k}) == (k > j ? -10000.0 : 0.0);
  }
  std::vector<float> scores;
  if (!right) {
    scores = oneHot(kVocabularySize - 1);
  } else {
    std::lock_guard lock(ruleMutex);
    scores = currentRule(decoded, encoded);
  }
  // Rows before the last position hold noise the model must not read.
  std::vector<float> all(static_cast<size_t>(n) * scores.size(), 9.0f);
  // The rule's scores fill the last row of a 1×n×vocab logits array. Earlier rows hold 9.0, above
  // any score the rules give, so reading any row but the last would pick wrong ids.
  std::copy(scores.begin(), scores.end(), all.end() - static_cast<std::ptrdiff_t>(scores.size()));
  ml::DictionaryFeatureProvider out;
  out.set("logits", ml::MultiArray::fromFloats({1, n, static_cast<int64_t>(scores.size())}, all));
  return out;
}

// Each test gets a folder named by test and process id so parallel runs do not collide, and script
// names derive from that folder.
class G2PModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("g2p-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setRule(spellBack);
    ml::ScriptedModel encoder;
    // The encoder returns input_ids as encoder_hidden_states, so the decoder rule sees the
    // grapheme ids along with any special ids the model adds.
    encoder.description.inputs = {ml::ModelDescription::arrayFeature("input_ids", ml::DataType::int32, {})};
    encoder.description.outputs = {ml::ModelDescription::arrayFeature("encoder_hidden_states", ml::DataType::int32, {})};
    encoder.predict = [](const ml::ScriptedCall& call) {
      ml::DictionaryFeatureProvider out;
      out.set("encoder_hidden_states", call.input("input_ids"));
      return out;
    };
    // The handle records loads, letting tests count them and read the compute units used.
    encoderScript_ = ml::ScriptedModels::registerScript(scriptName("encoder"), encoder);
    ml::ScriptedModel decoder;
    decoder.description.inputs = {ml::ModelDescription::arrayFeature("decoder_input_ids", ml::DataType::int32, {}),
                                  ml::ModelDescription::arrayFeature("encoder_hidden_states", ml::DataType::int32, {}),
                                  ml::ModelDescription::arrayFeature("position_ids", ml::DataType::int32, {}),
                                  ml::ModelDescription::arrayFeature("causal_mask", ml::DataType::float32, {})};
    decoder.description.outputs = {ml::ModelDescription::arrayFeature("logits", ml::DataType::float32, {})};
    decoder.predict = decoderStep;
    decoderScript_ = ml::ScriptedModels::registerScript(scriptName("decoder"), decoder);
  }
  void TearDown() override {
    // Unregistering both scripts and removing the folder keep one test's models from reaching the
    // next.
    ml::ScriptedModels::unregisterScript(scriptName("encoder"));
    ml::ScriptedModels::unregisterScript(scriptName("decoder"));
    fs::remove_all(folder_);
  }
  std::string scriptName(const char* role) const { return "g2p-" + std::string(role) + "-" + folder_.filename().string(); }
  static void setRule(DecoderRule rule) {
    std::lock_guard lock(ruleMutex);
    currentRule = std::move(rule);
  }
  // Letters a to z map to 4..29 and ids 14..39 map to capitals. A two-letter key, an empty key, a
  // non-numeric phoneme key and a phoneme for id 1 are added. extra is spliced in before the
  // closing brace to add special-id fields.
  void writeVocabulary(const std::string& extra = "") {
    std::string graphemes, phonemes;
    for (int i = 0; i < 26; ++i) {
      graphemes += (i ? "," : "") + std::string("\"") + char('a' + i) + "\":" + std::to_string(kFirstLetterId + i);
      phonemes += (i ? "," : "") + std::string("\"") + std::to_string(kFirstLetterId + i + kPhonemeOffset) + "\":\"" +
                  char('A' + i) + "\"";
    }
    std::ofstream(folder_ / "g2p_vocab.json") << "{\"grapheme_to_id\":{" << graphemes << ",\"ab\":30,\"\":31}"
                                              << ",\"id_to_phoneme\":{" << phonemes << ",\"x\":\"NOT\",\"1\":\"BOS\"}"
                                              << extra << "}";
  }
  // Each model folder names its registered script, so loading the folder runs the predict
  // functions above.
  void writeModels() {
    ml::writeScriptedModel(folder_ / "G2PEncoder.mlmodelc", scriptName("encoder"),
                           encoderScript_->model().description);
    ml::writeScriptedModel(folder_ / "G2PDecoder.mlmodelc", scriptName("decoder"),
                           decoderScript_->model().description);
  }
  // Builds a fresh G2PModel on every call, so assets load each time; only the last test reuses one
  // model.
  std::optional<std::vector<std::string>> phonemize(const std::string& word) {
    G2PModel model(folder_, environment_);
    return model.phonemize(word);
  }
  // Returns the exception text, or "no failure" so that a call that does not throw shows as a
  // mismatch.
  std::string failureOf(const std::string& word) {
    try {
      phonemize(word);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no failure";
  }

  fs::path folder_;
  platform::MapEnvironment environment_;
  std::shared_ptr<ml::ScriptHandle> encoderScript_;
  std::shared_ptr<ml::ScriptHandle> decoderScript_;
};

using Phonemes = std::vector<std::string>;

// Letters come back only when positions and mask are right, so the spelled word proves both. The
// encoder must also have been loaded on CPU only.
TEST_F(G2PModelTest, SpellsAWordBackOnlyWithRightPositionsAndMask) {
  writeVocabulary();
  writeModels();
  EXPECT_EQ(phonemize("cat"), (Phonemes{"C", "A", "T"}));
  const auto loads = encoderScript_->loads();
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.back().computeUnits, ml::ComputeUnits::cpuOnly);
}

TEST_F(G2PModelTest, UnknownCharactersBecomeTheUnknownIdAndAreSkipped) {
  writeVocabulary();
  writeModels();
  // "C" and "7" are outside the vocabulary: id 3, spelled as 13, which has no phoneme.
  EXPECT_EQ(phonemize("Ca7t"), (Phonemes{"A", "T"}));
}

// Special-id fields in the vocabulary replace the defaults. The rule asserts the encoder input
// starts with 0 and ends with 7 and that decoding starts from 0. Answering 7 on the second step
// ends decoding after one letter.
TEST_F(G2PModelTest, VocabularyIdsMayBeReplaced) {
  writeVocabulary(",\"bos_token_id\":0,\"eos_token_id\":7,\"unk_token_id\":9");
  writeModels();
  setRule([](const std::vector<int>& decoded, const std::vector<int>& encoded) {
    EXPECT_EQ(encoded.front(), 0);
    EXPECT_EQ(encoded.back(), 7);
    EXPECT_EQ(decoded.front(), 0);
    return decoded.size() < 2 ? oneHot(kFirstLetterId + kPhonemeOffset) : oneHot(7);
  });
  EXPECT_EQ(phonemize("zz"), (Phonemes{"A"}));
}

// Step three answers id 2, which ends decoding after two phonemes.
TEST_F(G2PModelTest, ArgmaxTakesTheLowestOfTiesAndNeverNaN) {
  writeVocabulary();
  writeModels();
  setRule([](const std::vector<int>& decoded, const std::vector<int>&) {
    std::vector<float> scores(kVocabularySize, 0.0f);
    if (decoded.size() == 1) {
      scores[20] = 3.0f;
      scores[16] = 3.0f;  // tie: 16 ("C") wins over 20 ("G")
    } else if (decoded.size() == 2) {
      scores[14] = std::nanf("");
      scores[15] = 1.0f;  // NaN at 14 is never chosen: 15 ("B")
    } else {
      scores[2] = 1.0f;
    }
    return scores;
  });
  EXPECT_EQ(phonemize("ab"), (Phonemes{"C", "B"}));
}

// Always answering id 14 never ends, so output stops at 64 phonemes. The scripted sequence 0, 1,
// 3, 15, 2 shows ids 0, 1 and 3 are dropped, even though id 1 has a phoneme entry. An immediate
// end id yields nullopt rather than an empty list.
TEST_F(G2PModelTest, DecodingStopsAfterSixtyFourIdsAndSpecialIdsAreDropped) {
  writeVocabulary();
  writeModels();
  setRule([](const std::vector<int>&, const std::vector<int>&) { return oneHot(kFirstLetterId + kPhonemeOffset); });
  EXPECT_EQ(phonemize("a"), Phonemes(64, "A"));
  setRule([](const std::vector<int>& decoded, const std::vector<int>&) {
    static const std::vector<int> script = {0, 1, 3, kFirstLetterId + 1 + kPhonemeOffset, 2};
    return oneHot(script[decoded.size() - 1]);
  });
  EXPECT_EQ(phonemize("a"), (Phonemes{"B"}));
  setRule([](const std::vector<int>&, const std::vector<int>&) { return oneHot(2); });
  EXPECT_EQ(phonemize("a"), std::nullopt);
}

// Outside CI each missing or malformed asset throws with its file named, in the order vocabulary,
// encoder, decoder. A grapheme id given as a string counts as an invalid structure. Once CI is
// set, even to an empty string, missing assets give nullopt instead.
TEST_F(G2PModelTest, MissingAssetsFailOutsideCIAndGiveNothingInCI) {
  const std::string vocabularyPath = (folder_ / "g2p_vocab.json").string();
  EXPECT_EQ(failureOf("a"), "Failed to load G2P g2p_vocab.json: g2p_vocab.json not found at " + vocabularyPath);
  std::ofstream(folder_ / "g2p_vocab.json") << R"({"grapheme_to_id":{"a":"4"},"id_to_phoneme":{}})";
  EXPECT_EQ(failureOf("a"), "Failed to load G2P g2p_vocab.json: invalid JSON structure");
  writeVocabulary();
  EXPECT_EQ(failureOf("a"), "Failed to load G2P model: G2PEncoder.mlmodelc not found at " +
                                (folder_ / "G2PEncoder.mlmodelc").string());
  ml::writeScriptedModel(folder_ / "G2PEncoder.mlmodelc", scriptName("encoder"), encoderScript_->model().description);
  EXPECT_EQ(failureOf("a"), "Failed to load G2P model: G2PDecoder.mlmodelc not found at " +
                                (folder_ / "G2PDecoder.mlmodelc").string());
  environment_.set("CI", "");
  EXPECT_EQ(phonemize("a"), std::nullopt);
  fs::remove(folder_ / "g2p_vocab.json");
  EXPECT_EQ(phonemize("a"), std::nullopt);
}

// CI does not hide prediction failures. A throwing decoder rule, and an encoder re-registered with
// failOnPrediction set, each surface with their own message.
TEST_F(G2PModelTest, PredictionFailuresAreReportedEvenInCI) {
  environment_.set("CI", "true");
  writeVocabulary();
  writeModels();
  setRule([](const std::vector<int>&, const std::vector<int>&) -> std::vector<float> {
    throw std::runtime_error("broken decoder");
  });
  EXPECT_EQ(failureOf("a"), "G2P decoder prediction failed.");
  ml::ScriptedModel failing = encoderScript_->model();
  failing.failOnPrediction = 1;
  encoderScript_ = ml::ScriptedModels::registerScript(scriptName("encoder"), failing);
  EXPECT_EQ(failureOf("a"), "G2P encoder prediction failed.");
}

// One model serves two words with a single decoder load. "ab" is read letter by letter, not
// through the vocabulary's "ab" entry.
TEST_F(G2PModelTest, AssetsLoadOnceAcrossCalls) {
  writeVocabulary();
  writeModels();
  G2PModel model(folder_, environment_);
  EXPECT_EQ(model.phonemize("ab"), (Phonemes{"A", "B"}));
  EXPECT_EQ(model.phonemize("ba"), (Phonemes{"B", "A"}));
  EXPECT_EQ(decoderScript_->loads().size(), 1u);
}

}  // namespace
}  // namespace tessaro
