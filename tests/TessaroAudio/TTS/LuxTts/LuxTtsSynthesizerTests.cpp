/*
 * Runs LuxTtsSynthesizer end to end over scripted CoreML models from ScriptedLuxTts, with a store
 * loaded offline from a gpu repository the fixture writes. Prompts are 220 Hz tones. The scripted
 * models make the output carry one code per frame that toneCodec reads back, so expectedCodes can
 * recompute through tokensIndex which token each generated frame must speak. The tests cover
 * results and model inputs, the English front end, seeded noise, prompt loudness, input checks,
 * shape limits and buckets, output layouts, stage-named failures and threads sharing one store.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsSynthesizer.h"

#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsMelExtractor.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsSolver.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/LuxTts/ScriptedLuxTts.h"
#include "tests/support/ErrorText.h"

#include <unicode/unistr.h>

#include <cmath>
#include <fstream>
#include <set>
#include <limits>
#include <numbers>
#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;

const std::string kEncoder = "gpu/TextEncoder.mlmodelc";
const std::string kDecoder = "gpu/FmDecoder.mlmodelc";
const std::string kVocoder282 = "vocoder/Vocoder282.mlmodelc";
const std::string kVocoder555 = "vocoder/Vocoder555.mlmodelc";

// `frames` mel frames' worth of a 220 Hz tone whose RMS is `rms`.
std::vector<float> prompt(int frames, double rms) {
  std::vector<float> samples(static_cast<std::size_t>(frames) * 256);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(rms * std::numbers::sqrt2 * std::sin(2.0 * std::numbers::pi * 220.0 * i / 24000.0));
  }
  return samples;
}

std::vector<int64_t> ids(int count, int64_t first) {
  std::vector<int64_t> values;
  // Ids cycle from first to first + 29, so ids(5, 1) is 1 to 5 and ids(8, 11) is 11 to 18.
  for (int i = 0; i < count; ++i) values.push_back(first + i % 30);
  return values;
}

std::vector<int> spokenCodes(const std::vector<float>& samples) {
  std::vector<int> codes;
  // A block with no readable code counts as −1, so it shows up as a mismatch instead of being
  // skipped.
  for (const auto& block : ScriptedLuxTts::toneCodec().read(samples, -70)) codes.push_back(block.code.value_or(-1));
  return codes;
}

// What the audio must say: for each generated frame but the last, the id of
// the token the frame-to-token map gives it (the pad slot speaks 0).
std::vector<int> expectedCodes(const std::vector<int64_t>& promptIds, const std::vector<int64_t>& textIds,
                               int promptFrames, int generated) {
  // Prompt tokens come first and text tokens after, the order in which the encoder is fed.
  std::vector<int64_t> tokens(promptIds);
  tokens.insert(tokens.end(), textIds.begin(), textIds.end());
  const auto index = LuxTtsSolver::tokensIndex(static_cast<int>(tokens.size()), promptFrames + generated);
  std::vector<int> codes;
  // Only generated frames are read, and the last is left out, since the output holds generated − 1
  // frames of 512 samples.
  for (int j = 0; j + 1 < generated; ++j) {
    const int row = index[static_cast<std::size_t>(promptFrames + j)];
    codes.push_back(row < static_cast<int>(tokens.size()) ? static_cast<int>(tokens[static_cast<std::size_t>(row)]) : 0);
  }
  return codes;
}

class LuxTtsSynthesizerTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    HFClient::setOfflineMode(true);
    make({});
  }

  void make(ScriptedLuxTts::Options options) {
    // Drops the old store and scripts, wipes the folder, writes a fresh repository with the given
    // options and loads a new gpu store, so a test can switch options midway.
    store.reset();
    models.reset();
    fs::remove_all(folder.path() / "Models");
    models = std::make_unique<ScriptedLuxTts>(
        "lux-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()), options);
    models->writeRepository(folder.path() / "Models");
    store = std::make_shared<LuxTtsModelStore>(folder.path() / "Models", "gpu");
    store->loadIfNeeded();
  }

  LuxTtsSynthesizer synthesizer() const { return LuxTtsSynthesizer(store); }
  int64_t predictions(const std::string& file) const {
    const auto handle = models->script(file);
    // −1 marks a file with no script, which a zero count would hide.
    return handle ? handle->predictionCount() : -1;
  }

  std::string failure(int promptFrames, int promptIds, int textIds, float speed = 1.0f) const {
    // errorText yields "(no error)" when the call succeeds, so passing sizes are checked with the
    // same helper.
    return errorText([&] {
      synthesizer().synthesize(ids(promptIds, 1), ids(textIds, 1), prompt(promptFrames, 0.2), speed, 42);
    });
  }

  std::unique_ptr<ScriptedLuxTts> models;
  std::shared_ptr<LuxTtsModelStore> store;
};

TEST_F(LuxTtsSynthesizerTest, SpeaksTheTextsTokensInThePromptsVoice) {
  const auto promptIds = ids(5, 1);
  const auto textIds = ids(8, 11);
  const auto audio = prompt(94, 0.2);
  const auto result = synthesizer().synthesize(promptIds, textIds, audio, 1.0f, 42);
  EXPECT_EQ(result.sampleRate, 48000);
  EXPECT_EQ(result.promptFrames, 94);
  EXPECT_EQ(result.generatedFrames, 151);  // ceil(94 / 5 × 8)
  // F = 94 prompt frames + 151 generated = 245.
  EXPECT_EQ(result.featuresLength, 245);
  // One frame fewer than generated is voiced: 150 × 512 = 76800 samples at 48 kHz.
  EXPECT_EQ(result.samples.size(), 150u * 512u);
  EXPECT_EQ(spokenCodes(result.samples), expectedCodes(promptIds, textIds, 94, 151));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "LuxTTS synth: prompt 94 frames, generated 151 frames (bucket 282), 76800 samples @48kHz"));
  EXPECT_EQ(predictions(kEncoder), 1);
  // One encoder run, one decoder run for each of the four schedule steps, and bucket 282, since
  // 151 fits in it.
  EXPECT_EQ(predictions(kDecoder), 4);
  EXPECT_EQ(predictions(kVocoder282), 1);
  EXPECT_EQ(predictions(kVocoder555), 0);

  // What the models were fed: full-size tensors, the used part at the front.
  const auto encoderCall = models->script(kEncoder)->calls().at(0);
  const auto tokens = encoderCall.inputs.multiArray("tokens")->values();
  const auto tokenMask = encoderCall.inputs.multiArray("padding_mask")->values();
  // Token tensors are fixed at 256 slots. Positions 0–4 hold the prompt ids, 5–12 the text ids and
  // the rest zeros; the mask is 0 on the 13 used positions and 1 on padding.
  ASSERT_EQ(tokens.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(tokens[i], i < 5 ? promptIds[i] : i < 13 ? textIds[i - 5] : 0) << i;
    EXPECT_EQ(tokenMask[i], i < 13 ? 0.0 : 1.0) << i;
  }
  const auto mel = LuxTtsMelExtractor().extract(audio);
  const auto steps = models->script(kDecoder)->calls();
  ASSERT_EQ(steps.size(), 4u);
  const auto schedule = LuxTtsSolver::timeSteps(4, 0.5);
  for (std::size_t k = 0; k < 4; ++k) {
    // Each step is fed the start of its interval in the schedule and a guidance scale of 3.
    EXPECT_EQ(steps[k].inputs.multiArray("t")->value(0), static_cast<float>(schedule[k])) << k;
    EXPECT_EQ(steps[k].inputs.multiArray("guidance_scale")->value(0), 3.0) << k;
    const auto x = steps[k].inputs.multiArray("x")->floatValues();
    // x is frame-major with 100 values per frame, so 245·100 − 1 is the last value of frame 244
    // and 245·100 the first value past F.
    EXPECT_NE(x[245 * 100 - 1], 0.0f) << k;
    EXPECT_EQ(x[245 * 100], 0.0f) << "the state stops at frame F";
  }
  const auto speech = steps[0].inputs.multiArray("speech_condition")->floatValues();
  const auto mask = steps[0].inputs.multiArray("padding_mask")->floatValues();
  // The decoder sees 1024 frames. The prompt's mel, scaled by 0.1, fills the first 94 frames of
  // speech_condition, and the generated and padding frames stay zero.
  for (std::size_t p = 0; p < 1024; ++p) {
    EXPECT_EQ(mask[p], p < 245 ? 0.0f : 1.0f) << p;
    EXPECT_FLOAT_EQ(speech[p * 100 + 7], p < 94 ? 0.1f * mel[p][7] : 0.0f) << p;
  }
  const auto vocoderInput = models->script(kVocoder282)->calls().at(0).inputs.multiArray("mel");
  EXPECT_EQ(vocoderInput->shape(), (std::vector<int64_t>{1, 100, 282}));
  // The vocoder input is padded out to its 282-frame bucket with the log floor, starting at frame
  // 151, just past the generated frames.
  EXPECT_FLOAT_EQ(static_cast<float>(vocoderInput->value({0, 99, 151})), std::log(1e-7f));
}

TEST_F(LuxTtsSynthesizerTest, EnglishTextIsSpokenThroughTheFrontEndAndTheStoresVocabulary) {
  const LuxTtsG2p g2p;
  const std::string promptPhonemes = g2p.phonemize("Good day.");
  const std::string textPhonemes = g2p.phonemize("Hello, world!");
  // A vocabulary of exactly the symbols used, ids in order of first use.
  std::string tokens = "_\t0\n";
  std::set<std::string> seen;
  int next = 1;
  for (const std::string& phonemes : {promptPhonemes, textPhonemes}) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(phonemes);
    // Walking by code point rather than UTF-16 unit keeps symbols outside the basic plane whole;
    // each is turned back into UTF-8 as its key.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      std::string symbol;
      icu::UnicodeString(text.char32At(i)).toUTF8String(symbol);
      if (seen.insert(symbol).second) tokens += symbol + "\t" + std::to_string(next++) + "\n";
    }
  }
  // Every id must stay below the codec's code count so the audio can carry it.
  ASSERT_LT(next, ScriptedLuxTts::kCodeCount);
  std::ofstream(folder.path() / "Models" / "luxtts" / "tokens.txt") << tokens;
  // Unloading and reloading makes the store read the rewritten tokens.txt.
  store->unload();
  store->loadIfNeeded();

  const auto widen = [](const std::vector<int>& ids) { return std::vector<int64_t>(ids.begin(), ids.end()); };
  const auto promptIds = widen(store->tokenizer()->tokenIds(promptPhonemes));
  const auto textIds = widen(store->tokenizer()->tokenIds(textPhonemes));
  // One id per code point: six for hello, two for the comma and space, six for world and one for
  // the mark make 15.
  ASSERT_EQ(textIds.size(), 15u) << textPhonemes;
  const auto result = synthesizer().synthesize(promptIds, textIds, prompt(60, 0.2), 1.0f, 42);
  EXPECT_EQ(spokenCodes(result.samples),
            expectedCodes(promptIds, textIds, result.promptFrames, result.generatedFrames));
  EXPECT_GT(result.generatedFrames, static_cast<int>(textIds.size()));
}

TEST_F(LuxTtsSynthesizerTest, TheSameSeedFeedsTheSameNoise) {
  // clearRecords empties the call records, so calls().at(0) is this run's first decoder step.
  const auto firstX = [&](uint64_t seed) {
    models->clearRecords();
    synthesizer().synthesize(ids(3, 1), ids(4, 5), prompt(30, 0.2), 1.0f, seed);
    return models->script(kDecoder)->calls().at(0).inputs.multiArray("x")->floatValues();
  };
  const auto seeded = firstX(42);
  EXPECT_EQ(firstX(42), seeded);
  EXPECT_NE(firstX(43), seeded);
  EXPECT_EQ(firstX(0), firstX(0xDEADBEEFCAFEBABEULL));
  // 30 prompt frames over 3 tokens, times 4 text tokens, gives 40 generated frames and F = 70, so
  // x starts with 70 × 100 values of the seeded noise itself.
  const auto noise = LuxTtsSynthesizer::seededNoise(42, 70 * 100);
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), seeded.begin()));

  // SplitMix64 from 1234567 draws 6457827717110365317 then 3203168211198807973.
  const double u1 = static_cast<double>(6457827717110365317ULL >> 11) * 0x1p-53;
  const double u2 = static_cast<double>(3203168211198807973ULL >> 11) * 0x1p-53;
  EXPECT_EQ(LuxTtsSynthesizer::seededNoise(1234567, 1).at(0),
            static_cast<float>(std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2)));
  // Standard normal values.
  double sum = 0, squares = 0;
  for (float value : noise) {
    sum += value;
    squares += static_cast<double>(value) * value;
  }
  // Over 7000 values, the mean is near 0 and the mean square near 1.
  EXPECT_NEAR(sum / noise.size(), 0.0, 0.05);
  EXPECT_NEAR(squares / noise.size(), 1.0, 0.05);
}

TEST_F(LuxTtsSynthesizerTest, AQuietPromptIsRaisedForTheFeaturesAndTheSpeechComesBackAtItsLevel) {
  const auto promptIds = ids(5, 1);
  const auto textIds = ids(8, 11);
  // Prompts of RMS 0.3 and 0.05 must give the same codes, and the quiet prompt's speech must be
  // exactly half as loud, 6.02 dB down.
  const auto loud = synthesizer().synthesize(promptIds, textIds, prompt(94, 0.3), 1.0f, 42);
  const auto quietAudio = prompt(94, 0.05);
  models->clearRecords();
  const auto quiet = synthesizer().synthesize(promptIds, textIds, quietAudio, 1.0f, 42);
  EXPECT_EQ(spokenCodes(quiet.samples), spokenCodes(loud.samples));
  EXPECT_NEAR(tolvane::test::rmsDb(loud.samples) - tolvane::test::rmsDb(quiet.samples), 20.0 * std::log10(2.0), 0.01);
  // The loud prompt's speech is the vocoder's own level (not rescaled).
  EXPECT_NEAR(tolvane::test::rmsDb(loud.samples), 20.0 * std::log10(0.5 / std::numbers::sqrt2), 0.05);

  // The quiet prompt's features come from its samples doubled: its low bands match 0.1 × the mel
  // of twice the samples.
  std::vector<float> doubled(quietAudio);
  for (float& sample : doubled) sample *= 2.0f;
  const auto mel = LuxTtsMelExtractor().extract(doubled);
  const auto speech = models->script(kDecoder)->calls().at(0).inputs.multiArray("speech_condition")->floatValues();
  // The bands around the prompt's tone, where rounding noise does not rule.
  for (std::size_t p = 0; p < 94; p += 13) {
    for (std::size_t c = 0; c < 8; ++c) EXPECT_NEAR(speech[p * 100 + c], 0.1f * mel[p][c], 1e-4) << p << " " << c;
  }
}

TEST_F(LuxTtsSynthesizerTest, InputsAreCheckedInOrderBeforeAnyModelRuns) {
  const std::vector<float> audio = prompt(10, 0.2);
  const auto text = [&](const std::vector<int64_t>& promptIds, const std::vector<int64_t>& textIds,
                        const std::vector<float>& samples, float speed) {
    return errorText([&] { synthesizer().synthesize(promptIds, textIds, samples, speed, 42); });
  };
  // Each line passes every check before it and trips the next one: prompt tokens, text tokens,
  // samples, speed, silence, one frame's 128 samples, 32-bit ids, then the frame limit.
  EXPECT_EQ(text({}, {}, {}, 0.0f), "LuxTTS tokenizer failure: prompt produced no tokens");
  EXPECT_EQ(text({1}, {}, {}, 0.0f), "LuxTTS tokenizer failure: text produced no tokens");
  EXPECT_EQ(text({1}, {2}, {}, 0.0f), "LuxTTS prompt audio invalid: no samples");
  // The speed is printed with one decimal, and NaN fails the > 0 check like any other bad value.
  EXPECT_EQ(text({1}, {2}, audio, 0.0f), "LuxTTS prompt audio invalid: speed must be > 0 (got 0.0)");
  EXPECT_EQ(text({1}, {2}, audio, -1.5f), "LuxTTS prompt audio invalid: speed must be > 0 (got -1.5)");
  EXPECT_EQ(text({1}, {2}, audio, std::numeric_limits<float>::quiet_NaN()),
            "LuxTTS prompt audio invalid: speed must be > 0 (got nan)");
  EXPECT_EQ(text({1}, {2}, std::vector<float>(5000, 0.0f), 1.0f), "LuxTTS prompt audio invalid: prompt audio is silent");
  EXPECT_EQ(text({1}, {2}, std::vector<float>(127, 0.5f), 1.0f),
            "LuxTTS prompt audio invalid: prompt too short for one mel frame");
  EXPECT_EQ(text({1, int64_t{1} << 31}, {2, 3}, audio, 1.0f),
            "LuxTTS tokenizer failure: token id 2147483648 does not fit a 32-bit token tensor");
  // A tiny speed: the estimate is still printed whole, not wrapped around.
  EXPECT_EQ(text({1}, {2}, audio, 0x1p-100f),
            "LuxTTS input exceeds the fixed CoreML shape bucket: features length "
            "12676506002282294014967032053760 > 1024 frames (shorter text or shorter prompt required)");
  EXPECT_EQ(predictions(kEncoder) + predictions(kDecoder) + predictions(kVocoder282) + predictions(kVocoder555), 0);
}

TEST_F(LuxTtsSynthesizerTest, SizesMeetTheFixedShapesAtTheirEdges) {
  const auto tooLong = "LuxTTS input exceeds the fixed CoreML shape bucket: ";
  // failure takes prompt frames, prompt ids and text ids. 5 + 250 tokens plus the pad slot fill
  // the 256-slot tensor exactly, and one more token overflows it.
  EXPECT_EQ(failure(10, 5, 250), "(no error)");                                                   // T = 255
  EXPECT_EQ(failure(10, 5, 251), tooLong + std::string("prompt + text tokens 256 + pad slot > 256"));  // T = 256
  // 469 / 11 × 13 = 554.3 rounds up to 555, giving F = 1024. 469 / 38 × 45 = 555.4 rounds up to
  // 556, and F = 1025.
  EXPECT_EQ(failure(469, 11, 13), "(no error)");                                                  // F = 1024
  EXPECT_EQ(failure(469, 38, 45),
            tooLong + std::string("features length 1025 > 1024 frames (shorter text or shorter prompt required)"));
  // 10 / 10 × 1 = 1 generated frame is refused as too short.
  EXPECT_EQ(failure(10, 10, 1), "LuxTTS tokenizer failure: estimated only 1 generated frames \u2014 text too short");
  // 400 / 2 × 3 = 600 frames fits within F = 1000 but within no vocoder bucket.
  EXPECT_EQ(failure(400, 2, 3), tooLong + std::string("generated frames 600 exceed the largest vocoder bucket (555)"));
  // 10 / 12 × 20 rounds up to 17, so F = 27 is fewer than the 32 tokens; this check comes after
  // the encoder has run.
  EXPECT_EQ(failure(10, 12, 20),
            "LuxTTS duration estimate is degenerate: features length 27 < token count 32 yields < 1 frame per token, "
            "which would collapse every frame onto the pad slot (prompt too short or too many tokens)");
  EXPECT_EQ(predictions(kEncoder), 3) << "only the passing calls and the degenerate one ran the encoder";
  // Two passing runs of four steps each.
  EXPECT_EQ(predictions(kDecoder), 8);

  struct Case {
    int promptFrames, promptIds, textIds, generated, bucket;
  };
  // 10 / 10 × 2 = 2 frames uses bucket 282, 141 × 2 = 282 just fits it, and 283 / 2 × 2 = 283
  // moves to 555.
  for (const Case& c : std::vector<Case>{{10, 10, 2, 2, 282}, {141, 1, 2, 282, 282}, {283, 2, 2, 283, 555}}) {
    const int64_t short282 = predictions(kVocoder282);
    const int64_t long555 = predictions(kVocoder555);
    const auto result = synthesizer().synthesize(ids(c.promptIds, 1), ids(c.textIds, 1), prompt(c.promptFrames, 0.2), 1.0f, 7);
    EXPECT_EQ(result.generatedFrames, c.generated);
    EXPECT_EQ(result.samples.size(), static_cast<std::size_t>(c.generated - 1) * 512u);
    EXPECT_EQ(predictions(kVocoder282) - short282, c.bucket == 282 ? 1 : 0) << c.generated;
    EXPECT_EQ(predictions(kVocoder555) - long555, c.bucket == 555 ? 1 : 0) << c.generated;
  }
  // 200000 samples are cut to five seconds first.
  const auto result = synthesizer().synthesize(ids(20, 1), ids(2, 1), std::vector<float>(prompt(782, 0.2)), 1.0f, 7);
  EXPECT_EQ(result.promptFrames, 469);
}

TEST_F(LuxTtsSynthesizerTest, OutputsAreReadThroughTheirStridesAndOtherTypesRefused) {
  const auto promptIds = ids(5, 1);
  const auto textIds = ids(8, 11);
  const auto expected = expectedCodes(promptIds, textIds, 94, 151);
  // The codes must not change under these scripted output options.
  make({ml::DataType::float32, true, false});
  EXPECT_EQ(spokenCodes(synthesizer().synthesize(promptIds, textIds, prompt(94, 0.2), 1.0f, 42).samples), expected);
  make({ml::DataType::float16, false, false});
  // A float16 encoder output is refused before the decoder runs. The 14 × 100 read is the 13
  // tokens plus the pad slot.
  EXPECT_EQ(errorText([&] { synthesizer().synthesize(promptIds, textIds, prompt(94, 0.2), 1.0f, 42); }),
            "LuxTTS inference failed at TextEncoder: unexpected output layout: shape [1, 256, 100] strides "
            "[25600, 100, 1] dtype 65552 for 14\u00D7100 read");
  EXPECT_EQ(predictions(kDecoder), 0);

  // Audio with an empty leading dimension holds no row to read.
  make({});
  models->rescript(kVocoder282, [](ml::ScriptedModel& model) {
    model.predict = [](const ml::ScriptedCall&) {
      return ml::DictionaryFeatureProvider{{"audio", ml::MultiArray({0, 282 * 512}, ml::DataType::float32)}};
    };
  });
  EXPECT_EQ(errorText([&] { synthesizer().synthesize(promptIds, textIds, prompt(94, 0.2), 1.0f, 42); }),
            "LuxTTS inference failed at Vocoder282: unexpected output layout: shape [0, 144384] strides [144384, 1] "
            "dtype 65568 for 1\u00D776800 read");
  // A missing output names its stage.
  models->rescript(kVocoder282, [](ml::ScriptedModel& model) {
    model.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  });
  store->unload();
  store->loadIfNeeded();
  EXPECT_EQ(errorText([&] { synthesizer().synthesize(promptIds, textIds, prompt(94, 0.2), 1.0f, 42); }),
            "LuxTTS inference failed at Vocoder282: no audio output");
}

TEST_F(LuxTtsSynthesizerTest, ModelFailuresNameTheirStage) {
  models->rescript(kDecoder, [](ml::ScriptedModel& model) {
    // The third prediction fails and is reported as step 2, so steps are counted from 0.
    model.failOnPrediction = 3;
    model.predictionFailure = "step broke";
  });
  store->unload();
  store->loadIfNeeded();
  const auto failed = errorText([&] { synthesizer().synthesize(ids(3, 1), ids(4, 5), prompt(30, 0.2), 1.0f, 42); });
  EXPECT_NE(failed.find("LuxTTS inference failed at FmDecoder step 2: "), std::string::npos) << failed;
  EXPECT_NE(failed.find("step broke"), std::string::npos) << failed;

  EXPECT_EQ(errorText([&] {
              // A store that was never loaded makes synthesize throw the not-initialized error.
              LuxTtsSynthesizer(std::make_shared<LuxTtsModelStore>(folder.path() / "Models", "gpu"))
                  .synthesize(ids(3, 1), ids(4, 5), prompt(30, 0.2), 1.0f, 42);
            }),
            "LuxTTS is not initialized. Call initialize() first.");
}

TEST_F(LuxTtsSynthesizerTest, SynthesesShareOneStore) {
  const auto promptIds = ids(5, 1);
  const auto textIds = ids(8, 11);
  const auto expected = expectedCodes(promptIds, textIds, 94, 151);
  std::vector<std::vector<int>> spoken(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < spoken.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread uses its own seed, yet every thread's codes match the expected ones, which
      // depend only on the token map.
      spoken[i] = spokenCodes(synthesizer().synthesize(promptIds, textIds, prompt(94, 0.2), 1.0f, i).samples);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& codes : spoken) EXPECT_EQ(codes, expected);
}

}  // namespace
}  // namespace tessaro::test
