// The Cohere recognizer end to end over scripted models that check every
// step: both cache types and decoder variants, the step limits, the end
// token, the penalty's view of the prompt, long audio in windows, and every
// error the pipeline reports.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "TessaroAudio/ASR/Cohere/CohereAsrError.h"
#include "tests/TessaroAudio/ASR/Cohere/ScriptedCohereModels.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

using namespace tessaro;
using tolvane::test::errorText;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Ids are JSON keys. The non-numeric key "x" is dropped, leaving 13 entries. Word pieces start
// with ▁, which becomes a space between words.
const std::string vocabularyJson = R"({"0": "<unk>", "3": "<|endoftext|>", "7": "<|startofcontext|>",
  "13": "<|nodiarize|>", "100": "▁w0", "101": "▁w1", "102": "▁w2", "103": "▁w3", "104": "▁w4", "105": "▁w5",
  "106": "▁w6", "107": "▁w7", "15000": "▁POISON", "x": "skipped"})";

// 128 bands match the encoder; 80 is used only to test that construction refuses it.
std::shared_ptr<const CohereMelSpectrogram> modelMel(int64_t nMels = 128) {
  return std::make_shared<const CohereMelSpectrogram>(
      CohereMelSpectrogram::Config{16000, 400, 160, nMels, 0.0f, 8000.0f, 0.97f, 2.0f, 5.9604645e-8f, 1e-5f});
}

std::vector<float> tone(std::size_t count) {
  std::vector<float> audio(count);
  // The phase argument restarts every 100000 samples, so it stays small for long inputs.
  for (std::size_t i = 0; i < count; ++i) audio[i] = 0.3f * std::sin(0.05f * static_cast<float>(i % 100000));
  return audio;
}

std::vector<int64_t> range(int64_t first, int64_t count) {
  std::vector<int64_t> ids;
  // Ids cycle through first to first + 7, so range(100, 10) is 100 to 107, then 100 and 101.
  for (int64_t i = 0; i < count; ++i) ids.push_back(first + i % 8);
  return ids;
}

class CoherePipelineTests : public testing::Test {
protected:
  // Registers the scripted models, writes a model folder with the variant's decoder file name and
  // the vocabulary, then loads everything from that folder. The registration is kept in the
  // fixture so tests can inspect the encoder's and decoder's records.
  CoherePipeline::LoadedModels load(const test::CohereScriptOptions& options,
                                    CoherePipeline::DecoderVariant variant = CoherePipeline::DecoderVariant::v2) {
    scripted = test::registerScriptedCohere(options);
    test::writeScriptedCohereFolder(folder.path(), scripted, options,
                                    std::string(CoherePipeline::compiledFileName(variant)), vocabularyJson);
    return CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(), variant,
                                      ml::ComputeUnits::cpuAndNeuralEngine);
  }

  tolvane::test::TemporaryFolder folder;
  test::ScriptedCohere scripted;
  CoherePipeline pipeline{modelMel()};
};

TEST_F(CoherePipelineTests, DecodesThePlannedTokensInEveryCacheTypeAndVariant) {
  // Eight combinations of cache type, logits type and decoder variant must all decode identically.
  for (auto cacheType : {ml::DataType::float16, ml::DataType::float32})
    for (auto logitsType : {ml::DataType::float16, ml::DataType::float32})
      for (auto variant : {CoherePipeline::DecoderVariant::v2, CoherePipeline::DecoderVariant::v1}) {
        test::CohereScriptOptions options;
        options.cacheType = cacheType;
        options.logitsType = logitsType;
        // The scripted decoder expects the self-attention mask style that the variant uses.
        options.staticSelfMask = CoherePipeline::usesStaticSelfMask(variant);
        options.language = CohereAsrConfig::Language::german;
        options.plan = [](int64_t) { return std::vector<int64_t>{100, 101}; };
        const auto models = load(options, variant);
        EXPECT_EQ(models.vocabulary.size(), 13u);
        const auto result = pipeline.transcribe(tone(16000), models, CohereAsrConfig::Language::german, 50, 1.0f, 0);
        EXPECT_EQ(result.text, "w0 w1");
        EXPECT_EQ(result.tokenIds, (std::vector<int64_t>{100, 101}));
        EXPECT_TRUE(scripted.complaints->empty()) << scripted.complaints->front();
        // The tenth prompt step already yields w0. Feeding w0 yields w1, and feeding w1 yields the
        // end token, so there are 12 predictions.
        EXPECT_EQ(scripted.decoder->predictionCount(), 12);  // ten prompt steps, w1, the end token
        EXPECT_EQ(scripted.decoder->loads().at(0).computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
        const auto calls = scripted.encoder->calls();
        ASSERT_EQ(calls.size(), 1u);
        // One second gives 100 valid mel frames, which are passed as the encoder's feature length.
        EXPECT_EQ(calls[0].inputs.multiArray("feature_length")->value(0), 100.0);
        EXPECT_GE(result.totalSeconds, result.encoderSeconds + result.decoderSeconds);
      }
}

TEST_F(CoherePipelineTests, StepCountFollowsMaxNewTokensUpToTheCachePositions) {
  const struct {
    int64_t maxNewTokens;
    int64_t predictions;
    std::size_t tokens;
  } cases[] = {{0, 10, 1}, {1, 11, 2}, {5, 15, 6}, {98, 108, 99}, {1000, 108, 99}, {-10, 0, 0}};
  for (const auto& c : cases) {
    test::CohereScriptOptions options;
    options.plan = [](int64_t) { return range(100, 200); };
    const auto models = load(options);
    const auto result = pipeline.transcribe(tone(16000), models, CohereAsrConfig::Language::english, c.maxNewTokens,
                                            1.0f, 0);
    EXPECT_EQ(scripted.decoder->predictionCount(), c.predictions) << c.maxNewTokens;
    const auto plan = range(100, 200);
    EXPECT_EQ(result.tokenIds, std::vector<int64_t>(plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(c.tokens)))
        << c.maxNewTokens;
    EXPECT_TRUE(scripted.complaints->empty()) << scripted.complaints->front();
  }
}

TEST_F(CoherePipelineTests, EndTokenFirstGivesNothing) {
  const auto models = load({});
  const auto result = pipeline.transcribe(tone(16000), models, CohereAsrConfig::Language::english, 50, 1.0f, 3);
  EXPECT_TRUE(result.tokenIds.empty());
  EXPECT_EQ(result.text, "");
  EXPECT_EQ(scripted.decoder->predictionCount(), 10);
}

TEST_F(CoherePipelineTests, PenaltyAtTheFirstChoiceSeesNinePromptTokensButNotTheLast) {
  // At step 9, id 7 (fed at step 1) scores 12 and id 13 (fed at step 9 itself) 11.
  test::CohereScriptOptions options;
  // Only step 9 gets non-zero scores, and every other step scores all ids equally.
  options.baseScores = [](int64_t step) {
    std::vector<float> scores(16384, 0.0f);
    if (step == 9) {
      scores[7] = 12.0f;
      scores[13] = 11.0f;
    }
    return scores;
  };
  const auto models = load(options);
  EXPECT_EQ(pipeline.transcribe(tone(16000), models, CohereAsrConfig::Language::english, 5, 1.0f, 0).tokenIds,
            (std::vector<int64_t>{7}));
  // A penalty of 2 halves id 7's 12 to 6, because 7 is already in the history. Id 13 is not yet in
  // the history, so its 11 wins.
  EXPECT_EQ(pipeline.transcribe(tone(16000), models, CohereAsrConfig::Language::english, 5, 2.0f, 0).tokenIds,
            (std::vector<int64_t>{13}));
}

TEST_F(CoherePipelineTests, LongAudioRunsInWindowsJoinedWhereTheyOverlap) {
  test::CohereScriptOptions options;
  // The plan depends on the feature length, so a full 3500-frame window and a shorter tail window
  // emit different but overlapping tokens.
  options.plan = [](int64_t featureLength) {
    return featureLength == 3500 ? std::vector<int64_t>{100, 101, 102, 103, 104, 105}
                                 : std::vector<int64_t>{102, 103, 104, 105, 106};
  };
  const auto models = load(options);

  // 560,000 samples is exactly 35 seconds, so it still fits in a single encoder pass.
  const auto single = pipeline.transcribeLong(tone(560000), models, CohereAsrConfig::Language::english, 50, 1.0f, 0);
  EXPECT_EQ(scripted.encoder->predictionCount(), 1);
  EXPECT_EQ(single.text, "w0 w1 w2 w3 w4 w5");

  scripted.encoder->clearRecords();
  // One extra sample forces windowing.
  const auto windowed = pipeline.transcribeLong(tone(560001), models, CohereAsrConfig::Language::english, 50, 1.0f, 0);
  const auto calls = scripted.encoder->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].inputs.multiArray("feature_length")->value(0), 3500.0);
  // The second window starts at 480,000, so its 80,001 samples give 80,001 / 160 = 500 frames.
  EXPECT_EQ(calls[1].inputs.multiArray("feature_length")->value(0), 500.0);  // 80,001 samples from 480,000
  // The run 102 to 105, shared by both windows, is kept once and followed by the second window's
  // 106.
  EXPECT_EQ(windowed.tokenIds, (std::vector<int64_t>{100, 101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(windowed.text, "w0 w1 w2 w3 w4 w5 w6");
  EXPECT_TRUE(scripted.complaints->empty()) << scripted.complaints->front();
}

TEST_F(CoherePipelineTests, OnePassEncodesTheFirstThirtyFiveSecondsOnly) {
  const auto models = load({});
  // 640,000 samples is 40 seconds, longer than one pass takes.
  const auto audio = tone(640000);
  pipeline.transcribe(audio, models, CohereAsrConfig::Language::english, 5, 1.0f, 0);
  const auto calls = scripted.encoder->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].inputs.multiArray("feature_length")->value(0), 3500.0);
  // The encoder's features equal the first 3500 columns of the mel computed over the whole clip,
  // so normalisation covers all 40 seconds.
  const auto expected = pipeline.melExtractor().compute(audio);
  const auto features = *calls[0].inputs.multiArray("input_features");
  for (int64_t m : {0, 64, 127})
    for (int64_t t : {0, 1750, 3499})
      EXPECT_EQ(features.value({0, m, t}), expected.mel[m][t]) << m << "," << t;
}

TEST_F(CoherePipelineTests, ReportsEachMissingOutputAndShortAudio) {
  const auto language = CohereAsrConfig::Language::english;
  auto models = load({});
  // 159 samples are short of one hop, so this fails before any encoder call.
  EXPECT_EQ(errorText([&] { pipeline.transcribe(tone(159), models, language, 5, 1.0f, 0); }),
            "Invalid input: Audio too short to extract mel features");
  EXPECT_EQ(scripted.encoder->predictionCount(), 0);

  test::CohereScriptOptions noHidden;
  noHidden.omitHiddenStates = true;
  models = load(noHidden);
  EXPECT_EQ(errorText([&] { pipeline.transcribe(tone(16000), models, language, 5, 1.0f, 0); }),
            "Encoding failed: Encoder output missing 'hidden_states'");

  test::CohereScriptOptions noLogits;
  noLogits.omitLogits = true;
  models = load(noLogits);
  EXPECT_EQ(errorText([&] { pipeline.transcribe(tone(16000), models, language, 5, 1.0f, 0); }),
            "Decoding failed: Decoder output missing 'logits'");

  test::CohereScriptOptions noCache;
  // A missing cache output for layer 3 fails after the first decoder prediction, as checked below.
  noCache.omitCacheLayer = 3;
  models = load(noCache);
  EXPECT_EQ(errorText([&] { pipeline.transcribe(tone(16000), models, language, 5, 1.0f, 0); }),
            "Decoding failed: Missing updated cache for layer 3");
  EXPECT_EQ(scripted.decoder->predictionCount(), 1);
}

TEST_F(CoherePipelineTests, LoadingRefusesMissingDecodersBadVocabulariesAndCachedDecoders) {
  load({});
  // Only the v2 decoder file was written, so loading v1 must fail and name both the path and the
  // variant.
  const auto v1 = folder / "cohere_decoder_cache_external.mlmodelc";
  EXPECT_EQ(errorText([&] {
              CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(), CoherePipeline::DecoderVariant::v1,
                                         ml::ComputeUnits::cpuOnly);
            }),
            "Model not found: Decoder not found at " + v1.string() + " (variant: v1).");

  // An array, a non-string piece and a bare string are all rejected with the same message.
  for (const char* json : {R"(["a", "b"])", R"({"1": "a", "2": 3})", R"("text")"}) {
    std::ofstream(folder / "vocab.json") << json;
    EXPECT_EQ(errorText([&] {
                CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(),
                                           CoherePipeline::DecoderVariant::v2, ml::ComputeUnits::cpuOnly);
              }),
              "Model not found: Invalid vocab.json format")
        << json;
  }
  // Malformed JSON escapes as the parser's own exception rather than as a pipeline error.
  std::ofstream(folder / "vocab.json") << "{";
  EXPECT_THROW(CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(),
                                          CoherePipeline::DecoderVariant::v2, ml::ComputeUnits::cpuOnly),
               nlohmann::json::parse_error);

  test::CohereScriptOptions cached;
  // A decoder that does not declare the k_cache_0 input is refused when the models are loaded.
  cached.declareKCache0 = false;
  const auto v2 = folder / "cohere_decoder_cache_external_v2.mlmodelc";
  EXPECT_EQ(errorText([&] { load(cached); }),
            "Decoding failed: Decoder at " + v2.string() + " is not cache-external (missing k_cache_0).");
}

TEST(CoherePipelineConstructionTests, RefusesAFrontEndWithFewerThan128Bands) {
  // The constructor checks the front end's band count against the 128 the encoder reads.
  EXPECT_EQ(errorText([] { CoherePipeline pipeline(modelMel(80)); }),
            "Invalid input: Mel extractor gives 80 bands; the encoder reads 128");
  EXPECT_EQ(CoherePipeline::compiledFileName(CoherePipeline::DecoderVariant::v1), "cohere_decoder_cache_external.mlmodelc");
  EXPECT_EQ(CoherePipeline::name(CoherePipeline::DecoderVariant::v2), "v2");
  EXPECT_FALSE(CoherePipeline::usesStaticSelfMask(CoherePipeline::DecoderVariant::v1));
}

}  // namespace
