// The Canary keyword booster: the rules that put spotted terms into a
// transcript, as tables of detections; the whole pass over scripted CTC
// models; and loading the 110M set from the loopback hub.

#include "TessaroAudio/ASR/Canary/CanaryKeywordBooster.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "platform/ml/MLError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/ScriptedCtcModels.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace tessaro;
namespace fs = std::filesystem;
namespace ml = platform::ml;
using Detection = CtcKeywordSpotter::KeywordDetection;

namespace tessaro {
// Lets gtest print a Result in failure messages as its text followed by the detected and applied
// lists.
void PrintTo(const CanaryKeywordBooster::Result& result, std::ostream* out) {
  *out << "{\"" << result.text << "\", detected:";
  for (const auto& text : result.detected) *out << " \"" << text << "\"";
  *out << ", applied:";
  for (const auto& text : result.applied) *out << " \"" << text << "\"";
  *out << "}";
}
}  // namespace tessaro

namespace {

// Ten seconds at 16 kHz; apply spreads detection start times over this duration when it places
// insertions among the words.
constexpr std::size_t tenSeconds = 160000;

// CTC models whose encoder names, for each 1280-sample frame, the token
// (sample × 16 − 1), or the blank for a silent frame.
struct SpottingRig {
  std::shared_ptr<ml::ScriptHandle> mel, encoder;

  // Inverse of the encoder's rounding: token 30 gives 31/16 = 1.9375, and lround(1.9375 × 16) − 1
  // brings back 30; a zero sample gives −1, which becomes the blank.
  static float sampleFor(std::int64_t token) { return static_cast<float>(token + 1) / 16.0f; }

  CtcModels models() {
    // Shared by all rigs, so each call registers its scripts under new names and never reuses
    // another test's script.
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(counter++);
    ml::ScriptedModel melModel;
    melModel.description.inputs = {ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {240000})};
    melModel.predict = [](const ml::ScriptedCall& call) {
      const auto audio = call.input("audio").floatValues();
      const double length = call.input("audio_length").value(0);
      std::vector<float> features(188, 0.0f);
      // Each mel frame is just the first sample of its 1280-sample stretch; frame 187 starts at
      // 239360, inside the 240000-sample input.
      for (std::size_t t = 0; t < features.size(); ++t) features[t] = audio[t * 1280];
      return ml::DictionaryFeatureProvider{
          {"melspectrogram_features", ml::MultiArray::fromFloats({1, 1, 188}, features)},
          {"mel_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {std::ceil(length / 1280.0)})}};
    };
    ml::ScriptedModel encoderModel;
    encoderModel.predict = [](const ml::ScriptedCall& call) {
      const auto features = call.input("melspectrogram_features").floatValues();
      // Logits are zero except a 10 at one token per frame, so each frame's best token is exactly
      // the scripted one.
      ml::MultiArray logits({1, 188, CanaryKeywordBooster::ctcBlankId + 1}, ml::DataType::float32);
      for (std::int64_t t = 0; t < 188; ++t) {
        const auto token = std::lround(features[static_cast<std::size_t>(t)] * 16.0f) - 1;
        logits.setValue({0, t, token < 0 ? CanaryKeywordBooster::ctcBlankId : token}, 10.0);
      }
      return ml::DictionaryFeatureProvider{{"ctc_head_output", logits}};
    };
    // The handles are kept so tests can count predictions or copy a script, as the no-audio and
    // failure tests do.
    mel = ml::ScriptedModels::registerScript("booster-mel-" + id, melModel);
    encoder = ml::ScriptedModels::registerScript("booster-encoder-" + id, encoderModel);
    CtcModels models;
    models.melSpectrogram = ml::ScriptedModels::makeModel(mel->name());
    models.encoder = ml::ScriptedModels::makeModel(encoder->name());
    return models;
  }
};

class CanaryKeywordBoosterTest : public testing::Test {
protected:
  void SetUp() override {
    // The scripted CTC folder supplies the vocabulary the tokenizer loads, for instance "tar" as
    // 30, 1, 18.
    test::writeScriptedCtcFolder(folder.path());
    tokenizer = CtcTokenizer::load(folder.path());
  }

  CanaryKeywordBooster booster(float minSimilarity = 0.6f, float maxSimilarity = 0.97f, bool insertOnMiss = true,
                               float insertScoreFloor = -3.0f) {
    // Each booster gets fresh models; −5 is the minimum detection score, so the −5.5 detection in
    // the first test is dropped.
    return CanaryKeywordBooster(CtcKeywordSpotter(spotting.models(), CanaryKeywordBooster::ctcBlankId), tokenizer,
                                -5.0f, minSimilarity, maxSimilarity, insertOnMiss, insertScoreFloor);
  }

  // A detection of `text` at `startTime` seconds.
  static Detection detection(const std::string& text, float score, double startTime = 0.0) {
    Detection d{CustomVocabularyTerm(text), score};
    d.startTime = startTime;
    return d;
  }

  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<const CtcTokenizer> tokenizer;
  SpottingRig spotting;
};

TEST_F(CanaryKeywordBoosterTest, WithoutAKeptDetectionTheTranscriptStaysAsItWas) {
  // When nothing is kept, even irregular spacing comes back untouched; once a term is kept, outer
  // spaces are trimmed and runs of spaces collapse while a tab stays, as the first table case
  // shows.
  const std::string transcript = "  we met  todd\tyesterday ";
  for (const auto& detections : {std::vector<Detection>{}, std::vector<Detection>{detection("Tad", -5.5f)}})
    EXPECT_EQ(booster().apply(transcript, tenSeconds, detections), (CanaryKeywordBooster::Result{transcript, {}, {}}));
}

TEST_F(CanaryKeywordBoosterTest, AppliesTermsByReplacementOrInsertion) {
  const struct {
    const char* name;
    std::string transcript;
    std::vector<Detection> detections;
    CanaryKeywordBooster::Result expected;
  } cases[] = {
      {"kept but present: words re-joined", "  hello   cat\tdog ", {detection("cat", -1)},
       {"hello cat\tdog", {"cat"}, {}}},
      {"present inside a longer word", "we concatenate", {detection("CAT", -1)}, {"we concatenate", {"CAT"}, {}}},
      {"replaced with the punctuation of the window", "I use kubernetis, daily", {detection("Kubernetes", -1)},
       {"I use Kubernetes daily", {"Kubernetes"}, {"Kubernetes"}}},
      {"earliest of equal windows", "kat kat", {detection("cat", -1)}, {"cat kat", {"cat"}, {"cat"}}},
      {"a one-word term replaces one piece", "kuberne tes run", {detection("Kubernetes", -4)},
       {"Kubernetes tes run", {"Kubernetes"}, {"Kubernetes"}}},
      {"two-word term replaces two words", "in new yorc today", {detection("New York", -4)},
       {"in New York today", {"New York"}, {"New York"}}},
      {"best score per term", "one two three four", {detection("zebra", -2, 0.0), detection("zebra", -1, 10.0)},
       {"one two three four zebra", {"zebra"}, {"zebra"}}},
      {"equal scores keep the first", "one two three four", {detection("zebra", -2, 0.0), detection("zebra", -2, 10.0)},
       {"zebra one two three four", {"zebra"}, {"zebra"}}},
      {"case-merged terms show the better text", "one two", {detection("iPhone", -2, 0.0), detection("IPHONE", -1, 10.0)},
       {"one two IPHONE", {"IPHONE"}, {"IPHONE"}}},
      {"fewer words than the term: inserted", "hello", {detection("New York", -1, 10.0)},
       {"hello New York", {"New York"}, {"New York"}}},
      {"empty transcript", "", {detection("zebra", -1)}, {"", {"zebra"}, {}}},
      {"spaces only", "   ", {detection("zebra", -1)}, {"", {"zebra"}, {}}},
      {"insertion at the start", "one two three", {detection("zebra", -1, 0.0)},
       {"zebra one two three", {"zebra"}, {"zebra"}}},
      {"insertion past the end", "one two three", {detection("zebra", -1, 12.0)},
       {"one two three zebra", {"zebra"}, {"zebra"}}},
      {"insertion at 1.5 goes to 2", "one two three", {detection("zebra", -1, 5.0)},
       {"one two zebra three", {"zebra"}, {"zebra"}}},
      {"negative time inserts first", "one two", {detection("zebra", -1, -3.0)}, {"zebra one two", {"zebra"}, {"zebra"}}},
      {"score at the floor inserted", "one two", {detection("zebra", -3, 10.0)}, {"one two zebra", {"zebra"}, {"zebra"}}},
      {"score below the floor not", "one two", {detection("zebra", -3.5f, 10.0)}, {"one two", {"zebra"}, {}}},
      {"longer terms first, whatever the scores", "we flew to new yorc today",
       {detection("York", -1, 0.0), detection("New York", -4, 0.0)},
       {"we flew to New York today", {"New York", "York"}, {"New York"}}},
      {"then higher scores", "anabel", {detection("Anna", -2), detection("Annabel", -1)},
       {"Annabel", {"Anna", "Annabel"}, {"Annabel"}}},
      {"detected sorted by code points", "zeta alpha  beta \u00e9cole",
       {detection("beta", -1), detection("Zeta", -1), detection("zeta", -2), detection("\u00c9cole", -1),
        detection("alpha", -1)},
       {"zeta alpha beta \u00e9cole", {"Zeta", "alpha", "beta", "\u00c9cole"}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(booster().apply(c.transcript, tenSeconds, c.detections), c.expected) << c.name;
}

TEST_F(CanaryKeywordBoosterTest, EqualEntriesKeepTheOrderOfFirstDetection) {
  // Insertion is off, so the losing detection stays out of the text; cat and kit match kat equally
  // well at equal scores, and whichever was detected first is applied.
  const auto noInsertion = booster(0.6f, 0.97f, false);
  EXPECT_EQ(noInsertion.apply("kat", tenSeconds, {detection("cat", -1), detection("kit", -1)}).text, "cat");
  EXPECT_EQ(noInsertion.apply("kat", tenSeconds, {detection("kit", -1), detection("cat", -1)}).text, "kit");
}

TEST_F(CanaryKeywordBoosterTest, TheSimilarityBandIsClosedBelowAndOpenAbove) {
  // The exact similarity of this pair becomes the minimum: replacement happens at it and not one
  // float step above, so the lower end of the band is included.
  const float atMinimum = VocabularyRescorer::stringSimilarity("kubernetis", "kubernetes");
  const auto band = booster(atMinimum, 0.97f, false);
  EXPECT_EQ(band.apply("kubernetis", tenSeconds, {detection("Kubernetes", -1)}).text, "Kubernetes");
  const auto above = booster(std::nextafter(atMinimum, 1.0f), 0.97f, false);
  EXPECT_EQ(above.apply("kubernetis", tenSeconds, {detection("Kubernetes", -1)}).text, "kubernetis");

  // A hundred letters, three of them wrong: similarity 0.97, the upper end
  // after load(), so no replacement; the term is inserted instead.
  const std::string term(100, 'q');
  std::string heard = term;
  heard[10] = heard[50] = heard[90] = 'p';
  // Must hold exactly, or the test would probe a point inside or outside the band instead of its
  // upper end.
  ASSERT_EQ(VocabularyRescorer::stringSimilarity(heard, term), CanaryKeywordBooster::loadedMaxSimilarity);
  const auto result = booster(0.5f, CanaryKeywordBooster::loadedMaxSimilarity, true)
                          .apply("so " + heard, tenSeconds, {detection(term, -1, 10.0)});
  // A start time of 10 s out of ten seconds places the insertion after the last word.
  EXPECT_EQ(result.text, "so " + heard + " " + term);
  // Without insertion, a similarity at the upper end leaves the text unchanged.
  EXPECT_EQ(booster(0.5f, CanaryKeywordBooster::loadedMaxSimilarity, false)
                .apply("so " + heard, tenSeconds, {detection(term, -1, 10.0)})
                .text,
            "so " + heard);
}

// Lowercases and removes punctuation, including apostrophes, underscores, dashes, guillemets,
// curly quotes and inverted marks, while symbols such as + = $ stay and a combining accent stays
// with its letter; "#&!'-" disappears entirely, so # and & count as punctuation here.
TEST_F(CanaryKeywordBoosterTest, NormalizeDropsPunctuationButKeepsSymbols) {
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"Hello, World!", "hello world"}, {"C++ = $5", "c++ = $5"},    {"#&!'-", ""},
      {"Don't", "dont"},                {"\u00abÇa\u00bb", "ça"},     {"\u00bfQu\u00e9?", "qu\u00e9"},
      {"a_b", "ab"},                    {"x\u2014y", "xy"},           {"(\u201cok\u201d)", "ok"},
      {"e\u0301.", "e\u0301"},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanaryKeywordBooster::normalize(c.text), c.normalized) << c.text;
}

TEST_F(CanaryKeywordBoosterTest, TermsWithoutCtcTokensAreTokenized) {
  // Tad has no CTC tokens, bob has {2, 15, 2} and tar an empty list; the remaining context values
  // are checked to pass through unchanged.
  const CustomVocabularyContext vocabulary(
      {CustomVocabularyTerm("Tad", 2.0f, std::vector<std::string>{"tadd"}, std::vector<std::int64_t>{7}),
       CustomVocabularyTerm("bob", std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{2, 15, 2}),
       CustomVocabularyTerm("tar", std::nullopt, std::nullopt, std::nullopt, std::vector<std::int64_t>{})},
      0.5f, -12.0f, 0.6f, 0.4f, 2);
  const auto result = booster().tokenized(vocabulary);
  ASSERT_EQ(result.terms().size(), 3u);
  // Only the CTC token slot is filled, with the tokenizer's encoding of the text as written; every
  // other field stays as given.
  EXPECT_EQ(result.terms()[0],
            CustomVocabularyTerm("Tad", 2.0f, std::vector<std::string>{"tadd"}, std::vector<std::int64_t>{7},
                                 tokenizer->encode("Tad")));
  EXPECT_EQ(result.terms()[0].textLowercased(), "tad");
  // Token ids that are already present are kept and not re-encoded.
  EXPECT_EQ(result.terms()[1], vocabulary.terms()[1]);
  // An empty id list counts as missing and is filled the same way as an absent one.
  EXPECT_EQ(result.terms()[2].ctcTokenIds(), tokenizer->encode("tar"));
  EXPECT_EQ(tokenizer->encode("tar"), (std::vector<std::int64_t>{30, 1, 18}));
  EXPECT_EQ(result.alpha(), 0.5f);
  EXPECT_EQ(result.minCtcScore(), -12.0f);
  EXPECT_EQ(result.minSimilarity(), 0.6f);
  EXPECT_EQ(result.minCombinedConfidence(), 0.4f);
  EXPECT_EQ(result.minTermLength(), 2);
}

TEST_F(CanaryKeywordBoosterTest, BoostSpotsTheTermsInTheAudioAndAppliesThem) {
  // Three seconds; "▁t", "a", "d" in frames 20 to 22.
  std::vector<float> audio(48000, 0.0f);
  const std::int64_t tad[] = {30, 1, 4};
  for (std::size_t k = 0; k < 3; ++k)
    std::fill_n(audio.begin() + static_cast<std::ptrdiff_t>((20 + k) * 1280), 1280, SpottingRig::sampleFor(tad[k]));
  // bob is never heard, so only Tad can be detected; the minimum term length is 3.
  const CustomVocabularyContext vocabulary({CustomVocabularyTerm("Tad"), CustomVocabularyTerm("bob")}, 0.5f, -12.0f,
                                           0.6f, 0.4f, 3);

  // At minimum similarity 0.6, "ted" is close enough to "Tad" to be replaced, and the double space
  // collapses because a term was kept.
  const auto boosted = booster(0.6f).boost("we  met ted yesterday", audio, vocabulary);
  EXPECT_EQ(boosted, (CanaryKeywordBooster::Result{"we met Tad yesterday", {"Tad"}, {"Tad"}}));

  // Nowhere to replace: inserted where the term was heard (20 of 38 frames).
  const auto inserted = booster(0.9f).boost("one two three four", audio, vocabulary);
  EXPECT_EQ(inserted.text, "one two Tad three four");

  // No audio: nothing spotted, no model run, the transcript as it was.
  const auto silent = booster();
  const auto before = spotting.mel->predictionCount();
  // Empty audio: the transcript comes back verbatim, double space included.
  EXPECT_EQ(silent.boost("we  met ted", {}, vocabulary), (CanaryKeywordBooster::Result{"we  met ted", {}, {}}));
  EXPECT_EQ(spotting.mel->predictionCount(), before);
}

TEST_F(CanaryKeywordBoosterTest, ASpotterFailureReachesTheCaller) {
  auto models = spotting.models();
  auto failing = spotting.mel->model();
  // Fails on its first prediction; the copy is registered under a new name, so the rig's own mel
  // script is untouched.
  failing.failOnPrediction = 1;
  const auto script = ml::ScriptedModels::registerScript(spotting.mel->name() + "-failing", failing);
  models.melSpectrogram = ml::ScriptedModels::makeModel(script->name());
  const CanaryKeywordBooster failingBooster(CtcKeywordSpotter(models, CanaryKeywordBooster::ctcBlankId), tokenizer,
                                           -5.0f, 0.6f, 0.97f, true, -3.0f);
  const CustomVocabularyContext vocabulary({CustomVocabularyTerm("Tad")}, 0.5f, -12.0f, 0.6f, 0.4f, 3);
  // Constant 0.1 audio is not empty, so the spotter runs the mel model, and the MLError passes out
  // of boost uncaught.
  EXPECT_THROW(failingBooster.boost("we met", std::vector<float>(16000, 0.1f), vocabulary), ml::MLError);
}

class CanaryKeywordBoosterLoading : public test::HubTest {};

TEST_F(CanaryKeywordBoosterLoading, LoadFetchesThe110MSetAndItsTokenizer) {
  tolvane::test::TemporaryFolder published;
  test::writeScriptedCtcFolder(published.path());
  // Every file of the scripted folder is published under its relative path in the hub repository
  // that load fetches from.
  for (const auto& entry : fs::recursive_directory_iterator(published.path()))
    if (entry.is_regular_file())
      hub.addFile("TessaroInference/parakeet-ctc-110m-coreml",
                  fs::relative(entry.path(), published.path()).generic_string(), read(entry.path()));
  // The arguments are minimum score, minimum similarity, insertion and insertion floor; the
  // maximum similarity is no parameter and comes out as 0.97.
  const auto booster = CanaryKeywordBooster::load(-4.0f, 0.65f, false, -2.0f);
  EXPECT_EQ(booster.spotter().blankId(), 1024);
  EXPECT_EQ(booster.minScore(), -4.0f);
  EXPECT_EQ(booster.minSimilarity(), 0.65f);
  EXPECT_EQ(booster.maxSimilarity(), 0.97f);
  EXPECT_FALSE(booster.insertOnMiss());
  EXPECT_EQ(booster.insertScoreFloor(), -2.0f);
  const CustomVocabularyContext vocabulary({CustomVocabularyTerm("tad")}, 0.5f, -12.0f, 0.6f, 0.4f, 3);
  // The fetched tokenizer encodes "tad" as 30, 1, 4, the same ids the boost test plays as audio.
  EXPECT_EQ(booster.tokenized(vocabulary).terms()[0].ctcTokenIds(), (std::vector<std::int64_t>{30, 1, 4}));
  // After loading, the models remain in the default 110M cache directory.
  EXPECT_TRUE(CtcModels::modelsExist(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m)));
}

}  // namespace
