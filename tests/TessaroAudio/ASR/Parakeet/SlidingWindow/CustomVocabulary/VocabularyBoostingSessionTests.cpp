// The boosting session end to end: scripted CTC models turn audio into a
// matrix that spells chosen tokens, the tokenizer fixture lies in the models'
// default folder, and the session rewrites the transcript where the matrix
// spells a term.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/VocabularyBoostingSession.h"

#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;
namespace ml = platform::ml;
using Config = VocabularyRescorer::Config;

namespace {

// One CTC frame is 1280 audio samples; only the first sample of each frame carries data.
constexpr std::int64_t frameSamples = 1280;
// The scripted models always work on 188 frames.
constexpr std::int64_t modelFrames = 188;

// Audio frame f carries (token + 1) / 64 in its first sample; silence is the blank.
std::vector<float> audioSpelling(const std::vector<std::int64_t>& frames) {
  std::vector<float> audio(frames.size() * frameSamples, 0.0f);
  for (std::size_t f = 0; f < frames.size(); ++f)
    if (frames[f] != kitBlank) audio[f * frameSamples] = static_cast<float>(frames[f] + 1) / 64.0f;
  return audio;
}

// The mel model passes each frame's first sample on; the encoder turns it
// into logits of 10 for the token it names (the blank for silence).
struct ScriptedSpeller {
  // This is handed to the scripted encoder so that its predictions fail.
  std::optional<std::int64_t> failOnEncoderPrediction;
  // When set, the encoder returns a head with zero frames.
  bool noFrames = false;
  // The handles keep the scripts registered and let the tests read the encoder's prediction count.
  std::shared_ptr<ml::ScriptHandle> mel, encoder;

  CtcModels models(std::size_t vocabularySize = kitBlank) {
    // A shared counter gives each models() call unique script names, so registrations from
    // different spellers and tests never collide.
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(counter++);
    ml::ScriptedModel melModel;
    melModel.recordInputs = false;
    melModel.predict = [](const ml::ScriptedCall& call) {
      const auto audio = call.input("audio").floatValues();
      std::vector<float> features(modelFrames, 0.0f);
      for (std::int64_t t = 0; t < modelFrames; ++t) features[static_cast<std::size_t>(t)] = audio[static_cast<std::size_t>(t * frameSamples)];
      ml::DictionaryFeatureProvider out;
      out.set("melspectrogram_features", ml::MultiArray::fromFloats({1, 1, modelFrames}, features));
      out.set("mel_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {double(modelFrames)}));
      return out;
    };
    ml::ScriptedModel encoderModel;
    encoderModel.recordInputs = false;
    encoderModel.failOnPrediction = failOnEncoderPrediction;
    encoderModel.predict = [noFrames = noFrames](const ml::ScriptedCall& call) {
      const auto features = call.input("melspectrogram_features").floatValues();
      const std::int64_t frames = noFrames ? 0 : modelFrames;
      ml::MultiArray head({1, frames, kitWidth}, ml::DataType::float32);
      for (std::int64_t t = 0; t < frames; ++t) {
        const auto named = std::lround(features[static_cast<std::size_t>(t)] * 64.0f) - 1;
        head.setValue({0, t, named < 0 ? kitBlank : named}, 10.0);
      }
      ml::DictionaryFeatureProvider out;
      out.set("ctc_head_output", head);
      return out;
    };
    mel = ml::ScriptedModels::registerScript("session-mel-" + id, melModel);
    encoder = ml::ScriptedModels::registerScript("session-encoder-" + id, encoderModel);
    CtcModels result;
    result.melSpectrogram = ml::ScriptedModels::makeModel(mel->name());
    result.encoder = ml::ScriptedModels::makeModel(encoder->name());
    // The CTC vocabulary gets one "t<i>" entry per id below vocabularySize; a size of 0 leaves it
    // empty.
    for (std::size_t i = 0; i < vocabularySize; ++i) result.vocabulary[static_cast<std::int64_t>(i)] = "t" + std::to_string(i);
    return result;
  }
};

class VocabularyBoostingSessionTests : public testing::Test {
protected:
  // The tokenizer is written into the ctc110m default folder before any session is built. root is
  // declared before folders, so its path exists when folders is built from it.
  VocabularyBoostingSessionTests() : folders(root.path()) {
    writeFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m, folders) / "tokenizer.json",
              ctcTokenizerJson().dump());
  }

  VocabularyBoostingSession session(CustomVocabularyContext vocabulary, std::optional<Config> config = Config{}) {
    return VocabularyBoostingSession(std::move(vocabulary), speller.models(), config, folders);
  }

  // Declaration order matters: folders is initialised from root.
  tolvane::test::TemporaryFolder root;
  platform::RootedFolders folders;
  ScriptedSpeller speller;
};

const std::vector<TimedWord> orRoarA{{"or", 0.0, 0.2}, {"roar", 0.2, 0.45}, {"a", 0.5, 0.6}};

CustomVocabularyContext vocabularyOfSize(std::size_t size, float minSimilarity = 0.5f) {
  std::vector<CustomVocabularyTerm> terms{termOf("Aurora")};
  while (terms.size() < size) terms.push_back(termOf("term" + std::to_string(terms.size())));
  // minSimilarity is the vocabulary's own similarity floor, which the size-tier test varies.
  return CustomVocabularyContext(std::move(terms), 0.5f, -12.0f, minSimilarity, 0.54f, 3);
}

}  // namespace

TEST_F(VocabularyBoostingSessionTests, AudioThatSpellsATermReplacesTheMisheardWords) {
  const auto boosting = session(vocabularyOfSize(1));
  EXPECT_EQ(boosting.rescorer().spotter().blankId(), kitBlank);
  CapturedLog log;
  const auto output = boosting.rescore("or roar a", timingsOf(orRoarA), audioSpelling(framesSpelling("aurora", 2)));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->text, "Aurora");
  ASSERT_EQ(output->replacements.size(), 1u);
  EXPECT_EQ(output->replacements[0].originalWord, "or roar a");
  // One rescore runs the encoder exactly once.
  EXPECT_EQ(speller.encoder->predictionCount(), 1);
  EXPECT_EQ(log.messages("VocabBoosting", platform::LogLevel::info),
            std::vector<std::string>{"Vocabulary rescoring applied 1 replacement(s)"});
  EXPECT_EQ(log.messages("VocabBoosting", platform::LogLevel::debug),
            std::vector<std::string>{"  'or roar a' \u2192 'Aurora'"});
}

TEST_F(VocabularyBoostingSessionTests, NothingToDoOrNothingChangedReturnsNothing) {
  const auto boosting = session(vocabularyOfSize(1));
  const auto audio = audioSpelling(framesSpelling("aurora", 2));
  CapturedLog log;
  // Empty timings or empty audio return nothing before any model runs and log nothing.
  EXPECT_FALSE(boosting.rescore("or roar a", {}, audio));
  EXPECT_FALSE(boosting.rescore("or roar a", timingsOf(orRoarA), {}));
  EXPECT_EQ(log.count("VocabBoosting"), 0u);
  EXPECT_EQ(speller.encoder->predictionCount(), 0);
  // The audio spells the transcript's own words: nothing changes.
  EXPECT_FALSE(boosting.rescore("or roar a", timingsOf(evenlyTimed({"or", "roar", "a"}, 0.4)),
                                audioSpelling(framesSpelling("or roar a", 2))));
  // Here the encoder did run, but an unchanged transcript still returns nothing and logs nothing.
  EXPECT_EQ(speller.encoder->predictionCount(), 1);
  EXPECT_EQ(log.count("VocabBoosting"), 0u);
}

TEST_F(VocabularyBoostingSessionTests, FailuresOfTheModelsKeepTheTranscript) {
  speller.failOnEncoderPrediction = 1;
  const auto failing = session(vocabularyOfSize(1));
  CapturedLog log;
  EXPECT_FALSE(failing.rescore("or roar a", timingsOf(orRoarA), audioSpelling(framesSpelling("aurora", 2))));
  // A model failure is caught and logged as a warning, and the call returns nothing instead of
  // throwing.
  EXPECT_EQ(log.messages("VocabBoosting", platform::LogLevel::warning),
            std::vector<std::string>{"Vocabulary rescoring failed: scripted prediction failure"});

  ScriptedSpeller empty;
  empty.noFrames = true;
  const VocabularyBoostingSession silent(vocabularyOfSize(1), empty.models(), Config{}, folders);
  EXPECT_FALSE(silent.rescore("or roar a", timingsOf(orRoarA), audioSpelling(framesSpelling("aurora", 2))));
  // A head with no frames is skipped with a debug message; the earlier failure logged only a
  // warning, so this is the only debug line.
  EXPECT_EQ(log.messages("VocabBoosting", platform::LogLevel::debug),
            std::vector<std::string>{"Vocabulary rescoring skipped: no log probs from CTC"});
}

// 10 terms give 0.50, 11 give 0.55 and 101 give 0.60. A vocabulary floor of 0.7 is above every
// tier and wins, and a NaN floor leaves the tier's 0.60. CBW is 4.5 at every size.
TEST_F(VocabularyBoostingSessionTests, SizeTierAndVocabularyFloorSetTheSimilarity) {
  const struct {
    std::size_t terms;
    float vocabularyFloor;
    float expected;
  } cases[] = {
      {10, 0.5f, 0.50f}, {11, 0.5f, 0.55f}, {101, 0.5f, 0.60f},
      {10, 0.7f, 0.70f}, {11, 0.7f, 0.70f}, {101, 0.7f, 0.70f},
      {101, std::nanf(""), 0.60f},
  };
  for (const auto& c : cases) {
    const auto boosting = session(vocabularyOfSize(c.terms, c.vocabularyFloor));
    EXPECT_FLOAT_EQ(boosting.vocabSizeConfig().cbw, 4.5f);
    EXPECT_FLOAT_EQ(boosting.minimumSimilarity(), c.expected) << c.terms << " terms, floor " << c.vocabularyFloor;
  }
}

TEST_F(VocabularyBoostingSessionTests, ConstructionNeedsACtcVocabularyAndTheTokenizer) {
  const auto folder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m, folders);
  // A CTC vocabulary with no tokens fails construction with a message naming the default folder.
  EXPECT_EQ(tolvane::test::errorText([&] { VocabularyBoostingSession(vocabularyOfSize(1), speller.models(0), Config{}, folders); }),
            "Failed to load ASR models: the CTC vocabulary (vocab.json) of " + folder.string() + " has no tokens");
  std::filesystem::remove(folder / "tokenizer.json");
  // Without tokenizer.json the session cannot be built either.
  EXPECT_EQ(tolvane::test::errorText([&] { session(vocabularyOfSize(1)); }),
            "tokenizer.json not found at " + folder.string());
}

// Four threads share one session; each writes only its own slot of texts.
TEST_F(VocabularyBoostingSessionTests, SessionsRescoreConcurrently) {
  const auto boosting = session(vocabularyOfSize(1));
  const auto audio = audioSpelling(framesSpelling("aurora", 2));
  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < texts.size(); ++i)
    threads.emplace_back([&, i] {
      const auto output = boosting.rescore("or roar a", timingsOf(orRoarA), audio);
      texts[i] = output ? output->text : "(none)";
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(texts, std::vector<std::string>(4, "Aurora"));
}

TEST(VocabularyBoostingSessionPresetTests, ItnPresetFixesTheRescueFloors) {
  const platform::MapEnvironment plain;
  // With no environment, the ITN preset uses its fixed values.
  EXPECT_EQ(VocabularyBoostingSession::itnConfig(plain), (Config{true, 3, 1, 2.0f, 0.3f, 0.5f, true}));
  // The minimum-similarity variables leave the preset's 0.3 and 0.5 unchanged, while the pivot and
  // the rescue switch do change it.
  const platform::MapEnvironment tuned({{"TESSARO_CBW_TAPER_PIVOT", "3"},
                                        {"TESSARO_SPOTTER_MIN_SIM", "0.9"},
                                        {"TESSARO_SPOTTER_MIN_SIM_MULTI", "0.9"},
                                        {"TESSARO_SPOTTER_RESCUE", "0"}});
  EXPECT_EQ(VocabularyBoostingSession::itnConfig(tuned), (Config{true, 3, 3, 2.0f, 0.3f, 0.5f, false}));
  // itnDefaultConfig returns the same object on every call.
  EXPECT_EQ(&VocabularyBoostingSession::itnDefaultConfig(), &VocabularyBoostingSession::itnDefaultConfig());
}
