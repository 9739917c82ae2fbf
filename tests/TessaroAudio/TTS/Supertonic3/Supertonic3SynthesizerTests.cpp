/*
 * Runs Supertonic3Synthesizer end to end on scripted models. The text is prepared and encoded, a
 * duration is predicted, scaled by speed and clamped, and noise of that latent length is drawn.
 * The vector estimator refines the noise for the given number of steps, and the vocoder's audio is
 * cut to the duration. The scripted models speak the prepared text's ids as tones, so decoded
 * audio can be compared with the expected ids. The tests cover padding to buckets, speed limits,
 * zero steps, seeding, refusals before any audio, concurrent use and errors that name the failing
 * stage.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Synthesizer.h"

#include "TessaroAudio/Shared/AudioWAV.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Supertonic3/ScriptedSupertonic3.h"
#include "tests/support/ErrorText.h"

#include <limits>
#include <random>
#include <thread>

namespace tessaro::test {
namespace supertonic3_synthesizer_tests {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;

const std::string kDynamic = "VectorEstimatorVariants/VectorEstimator_int8.mlmodelc";
const std::string kL128 = "VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc";

// Keeps the top 24 of the 32 bits from mt19937 and scales them by 2^-24, so the draws fall in [0,
// 1) and one seed always gives the same sequence.
Supertonic3LatentSampler::UniformSource seeded(unsigned seed) {
  // The generator sits behind a shared_ptr so the const lambda can advance it, and copies of the
  // source draw from a single sequence.
  auto generator = std::make_shared<std::mt19937>(seed);
  return [generator] { return static_cast<float>((*generator)() >> 8) * 0x1p-24f; };
}

// The codes a synthesis of `prepared` must speak: the ids of its first scalars.
std::vector<int> expectedCodes(const std::u32string& prepared, std::size_t blocks) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < blocks; ++i) codes.push_back(static_cast<int>(ScriptedSupertonic3::idOf(prepared[i])));
  return codes;
}

std::vector<int> spokenCodes(const std::vector<float>& samples) {
  std::vector<int> codes;
  // A tone block that carries no code is recorded as -1 so that it still shows up in the
  // comparison.
  for (const auto& block : ScriptedSupertonic3::toneCodec().read(samples)) codes.push_back(block.code.value_or(-1));
  return codes;
}

class Supertonic3SynthesizerTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    HFClient::setOfflineMode(true);
  }

  // A loaded store over a fresh scripted repository, and a synthesizer on it.
  Supertonic3Synthesizer make(VE choice, ml::DataType outputs = ml::DataType::float32,
                              Supertonic3LatentSampler::UniformSource source = seeded(7)) {
    // Each call starts from an empty folder with a new scripted repository. The test's models and
    // store pointers are replaced, and the synthesizer holds its own shared reference to its
    // store.
    fs::remove_all(folder.path() / "Models");
    models = std::make_unique<ScriptedSupertonic3>(
        "synth-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()),
        ScriptedSupertonic3::Options{outputs, false});
    models->writeRepository(folder.path() / "Models", choice);
    store = std::make_shared<Supertonic3ModelStore>(folder.path() / "Models", ml::ComputeUnits::all, choice);
    store->loadIfNeeded();
    return Supertonic3Synthesizer(store, Supertonic3UnicodeProcessor::load(store->unicodeIndexerURL()), source);
  }

  std::unique_ptr<ScriptedSupertonic3> models;
  std::shared_ptr<Supertonic3ModelStore> store;
};

TEST_F(Supertonic3SynthesizerTest, SpeaksThePreparedTextsIdsCutToThePredictedLength) {
  struct Case {
    VE choice;
    ml::DataType outputs;
    std::string estimator;
    int64_t padded;
  };
  // The dynamic estimator takes the exact 15 frames, while the bucketed one pads them to 128. Both
  // output types are checked.
  const std::vector<Case> cases = {{VE::dynamic(Q::int8), ml::DataType::float32, kDynamic, 15},
                                   {VE::dynamic(Q::int8), ml::DataType::float16, kDynamic, 15},
                                   {VE::defaultChoice(), ml::DataType::float32, kL128, 128},
                                   {VE::defaultChoice(), ml::DataType::float16, kL128, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.estimator) + (c.outputs == ml::DataType::float16 ? " float16" : " float32"));
    const auto synthesizer = make(c.choice, c.outputs);
    // 1.25 s predicted (exact in float16 too) at speed 1.25 is 1 s: 44100
    // samples over 15 latent frames.
    const auto result = synthesizer.infer("Hello world", "en", ScriptedSupertonic3::style(1.25f), 8, 1.25f);
    EXPECT_EQ(result.duration, 1.0f);
    ASSERT_EQ(result.samples.size(), 44100u);
    // The prepared text gains language tags and a final period; the audio must speak the ids of
    // its first 14 scalars.
    EXPECT_EQ(spokenCodes(result.samples), expectedCodes(U"<en>Hello world.</en>", 14));
    // The same speech survives a 16-bit WAV file.
    const auto wav = AudioWAV::data(result.samples, 44100, false);
    const fs::path file = folder.path() / "hello.wav";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                static_cast<std::streamsize>(wav.size()));
    std::vector<int> fromFile;
    for (const auto& block : ScriptedSupertonic3::toneCodec().readFile(file)) fromFile.push_back(block.code.value_or(-1));
    EXPECT_EQ(fromFile, expectedCodes(U"<en>Hello world.</en>", 14));

    const auto estimator = models->script(c.estimator);
    // Each of the 8 steps calls the estimator once, passing current_step from 0 to 7 and
    // total_step 8.
    ASSERT_EQ(estimator->predictionCount(), 8);
    const auto calls = estimator->calls();
    for (std::size_t step = 0; step < calls.size(); ++step) {
      EXPECT_EQ(calls[step].inputs.multiArray("current_step")->value(0), static_cast<double>(step));
      EXPECT_EQ(calls[step].inputs.multiArray("total_step")->value(0), 8.0);
    }
    const auto first = calls.front().inputs;
    EXPECT_EQ(first.multiArray("noisy_latent")->shape(), (std::vector<int64_t>{1, 144, c.padded}));
    const auto mask = first.multiArray("latent_mask")->floatValues();
    ASSERT_EQ(mask.size(), static_cast<std::size_t>(c.padded));
    // In the padded input only the first 15 frames are real; the mask marks them with 1.
    for (std::size_t j = 0; j < mask.size(); ++j) EXPECT_EQ(mask[j], j < 15 ? 1.0f : 0.0f) << j;
    const auto noise = first.multiArray("noisy_latent")->floatValues();
    for (int64_t ch : {int64_t{0}, int64_t{77}, int64_t{143}}) {
      // Each channel's row holds c.padded frames; frames 15 and later are zero, and frame 14
      // carries noise.
      for (int64_t j = 15; j < c.padded; ++j) EXPECT_EQ(noise[static_cast<std::size_t>(ch * c.padded + j)], 0.0f);
      EXPECT_NE(noise[static_cast<std::size_t>(ch * c.padded + 14)], 0.0f) << "the noise starts each channel's row";
    }
    const auto vocoderInput = models->script("Vocoder.mlmodelc")->calls().front().inputs.multiArray("latent");
    // The vocoder gets the latent cut back to its 15 real frames, not the padded length.
    EXPECT_EQ(vocoderInput->shape(), (std::vector<int64_t>{1, 144, 15}));
  }
}

TEST_F(Supertonic3SynthesizerTest, SpeedAndShortestDuration) {
  const auto synthesizer = make(VE::dynamic(Q::int8));
  struct Case {
    float predicted;
    float speed;
    float duration;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Speed is floored at 0.05, so 0 and -1 both give 1.05 / 0.05 = 21 s. Durations below 0.05 s, or
  // NaN, become 0.05 s.
  const std::vector<Case> cases = {{1.05f, 1.05f, 1.0f},        {1.05f, 0.0f, 1.05f / 0.05f},
                                   {1.05f, -1.0f, 1.05f / 0.05f}, {2.0f, 2.0f, 1.0f},
                                   {0.01f, 1.0f, 0.05f},         {nan, 1.0f, 0.05f}};
  for (const Case& c : cases) {
    const auto result = synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(c.predicted), 1, c.speed);
    EXPECT_FLOAT_EQ(result.duration, c.duration) << c.predicted << " at " << c.speed;
    // The sample count is the duration times 44100, truncated.
    EXPECT_EQ(result.samples.size(), static_cast<std::size_t>(result.duration * 44100.0f)) << c.predicted;
  }
  // 0.05 s is 2205 samples: one latent frame, of which the vocoder's 3072 are cut.
  EXPECT_EQ(models->script("Vocoder.mlmodelc")->calls().back().inputs.multiArray("latent")->shape()[2], 1);
}

// With zero steps the estimator is never called, so the vocoder gets the drawn noise itself. The
// noise is 144 × 15 values, and they are not all zero.
TEST_F(Supertonic3SynthesizerTest, ZeroStepsHandTheDrawnNoiseToTheVocoder) {
  const auto synthesizer = make(VE::defaultChoice());
  synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(1.0f), 0, 1.0f);
  EXPECT_EQ(models->script(kL128)->predictionCount(), 0);
  const auto latent = models->script("Vocoder.mlmodelc")->calls().front().inputs.multiArray("latent")->floatValues();
  ASSERT_EQ(latent.size(), 144u * 15);
  EXPECT_NE(std::count(latent.begin(), latent.end(), 0.0f), static_cast<std::ptrdiff_t>(latent.size()));
}

TEST_F(Supertonic3SynthesizerTest, OneSeedGivesOneAudioAndTheSystemSourceTwo) {
  const auto noiseOf = [this](const Supertonic3Synthesizer& synthesizer) {
    synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(1.0f), 0, 1.0f);
    return models->script("Vocoder.mlmodelc")->calls().back().inputs.multiArray("latent")->floatValues();
  };
  // Two synthesizers built with seed 42 give identical latents.
  const auto first = noiseOf(make(VE::dynamic(Q::int8), ml::DataType::float32, seeded(42)));
  const auto again = noiseOf(make(VE::dynamic(Q::int8), ml::DataType::float32, seeded(42)));
  EXPECT_EQ(first, again);
  const auto system = make(VE::dynamic(Q::int8), ml::DataType::float32, Supertonic3LatentSampler::systemSource());
  // The system source is not seeded, so two syntheses from one synthesizer draw different noise.
  EXPECT_NE(noiseOf(system), noiseOf(system));
}

TEST_F(Supertonic3SynthesizerTest, RefusalsBeforeAnyAudio) {
  const auto synthesizer = make(VE::defaultChoice());
  const auto style = ScriptedSupertonic3::style(1.0f);
  EXPECT_EQ(errorText([&] { synthesizer.infer("Hi", "zh", style); }).rfind("Supertonic3 unsupported language 'zh'", 0), 0u);
  // The prepared text adds 10 scalars, "<en>", "." and "</en>", so 130 letters become 140, which
  // is over the limit of 128.
  EXPECT_EQ(errorText([&] { synthesizer.infer(std::string(130, 'a'), "en", style); }),
            "Supertonic3 input chunk has 140 chars; max chunk length is 128.");
  // 118 + 10 = 128 prepared scalars is exactly the limit and is accepted.
  EXPECT_EQ(synthesizer.infer(std::string(118, 'a'), "en", style, 1, 1.0f).samples.size(), 44100u)
      << "128 prepared scalars still fit";
  EXPECT_EQ(errorText([&] { synthesizer.infer("Hi", "en", style, -1); }),
            "Supertonic3 vector_estimator inference failed: total steps must be 0 or more, got -1");
  const std::string infinite =
      errorText([&] { synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(std::numeric_limits<float>::infinity())); });
  // An infinite predicted duration is refused at the duration stage.
  EXPECT_EQ(infinite.rfind("Supertonic3 duration_predictor inference failed: predicted duration inf s", 0), 0u) << infinite;
  // A finite but huge duration is also refused at the duration stage.
  const std::string huge = errorText([&] { synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(3e38f), 8, 1.0f); });
  EXPECT_EQ(huge.rfind("Supertonic3 duration_predictor inference failed: predicted duration ", 0), 0u) << huge;
  // 40 s gives 40 × 44100 / 3072 = 574.2, rounded up to 575 frames, which is past the largest
  // bucket.
  EXPECT_EQ(errorText([&] { synthesizer.infer("Hi", "en", ScriptedSupertonic3::style(40.0f), 8, 1.0f); }),
            "Supertonic3 vector_estimator inference failed: latent length 575 exceeds largest ANE bucket 512; use a "
            "dynamic VectorEstimator");
  auto shortStyle = style;
  // 49 × 256 = 12544 values, one row short of the [1, 50, 256] the text encoder's style input
  // needs.
  shortStyle.ttlValues.resize(49 * 256);
  const std::string shape = errorText([&] { synthesizer.infer("Hi", "en", shortStyle); });
  EXPECT_EQ(shape.rfind("Supertonic3 tensor tensor shape mismatch: expected [1, 50, 256], got len=12544 (", 0), 0u)
      << shape;
  // Every refusal above happened before the vocoder; only the 118-letter text reached it.
  EXPECT_EQ(models->script("Vocoder.mlmodelc")->predictionCount(), 1) << "only the one fitting text was spoken";
}

TEST_F(Supertonic3SynthesizerTest, ConcurrentSynthesesShareTheModelsAndLoadTheirBucketOnce) {
  const auto synthesizer = make(VE::defaultChoice(), ml::DataType::float32, Supertonic3LatentSampler::systemSource());
  std::vector<std::vector<int>> spoken(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < spoken.size(); ++i) {
    threads.emplace_back([&, i] {
      // Four threads synthesize at once through one synthesizer, and each must get the full,
      // correct speech.
      spoken[i] = spokenCodes(synthesizer.infer("Hello world", "en", ScriptedSupertonic3::style(1.0f), 8, 1.0f).samples);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& codes : spoken) EXPECT_EQ(codes, expectedCodes(U"<en>Hello world.</en>", 14));
  // Bucket 128 loads once across all threads, and 4 syntheses × 8 steps = 32 estimator
  // predictions.
  EXPECT_EQ(models->script(kL128)->loads().size(), 1u);
  EXPECT_EQ(models->script(kL128)->predictionCount(), 32);
}

TEST_F(Supertonic3SynthesizerTest, ModelFailuresNameTheirStage) {
  const auto style = ScriptedSupertonic3::style(1.0f);
  {
    const auto synthesizer = make(VE::dynamic(Q::int8));
    // Unloading the store under a live synthesizer makes the next synthesis fail with
    // notInitialized.
    store->unload();
    EXPECT_EQ(errorText([&] { synthesizer.infer("Hi", "en", style); }), Supertonic3Error::notInitialized().what());
  }
  // Builds a fresh repository in which one model's script is changed, then returns the error from
  // a 2-step synthesis.
  const auto failing = [&](const std::string& file, const std::function<void(ml::ScriptedModel&)>& change) {
    fs::remove_all(folder.path() / "Models");
    models = std::make_unique<ScriptedSupertonic3>("synth-fail-" + file, ScriptedSupertonic3::Options{});
    models->writeRepository(folder.path() / "Models", VE::dynamic(Q::int8));
    models->rescript(file, change);
    store = std::make_shared<Supertonic3ModelStore>(folder.path() / "Models", ml::ComputeUnits::all, VE::dynamic(Q::int8));
    store->loadIfNeeded();
    const Supertonic3Synthesizer synthesizer(store, Supertonic3UnicodeProcessor::load(store->unicodeIndexerURL()),
                                             seeded(1));
    return errorText([&] { synthesizer.infer("Hi", "en", style, 2, 1.0f); });
  };
  const auto renameOutput = [](const char* name) {
    return [name](ml::ScriptedModel& model) {
      auto predict = model.predict;
      // Keeps the first output's value but publishes it under another name, so the synthesizer's
      // lookup of the expected name fails.
      model.predict = [predict, name](const ml::ScriptedCall& call) {
        auto outputs = predict(call);
        const auto value = *outputs.featureValue(outputs.featureNames().begin()->c_str());
        return ml::DictionaryFeatureProvider{{name, value}};
      };
    };
  };
  // The expected output names are wav, duration, text_emb and denoised_latent, and each error
  // names its stage.
  EXPECT_EQ(failing("Vocoder.mlmodelc", renameOutput("audio")),
            "Supertonic3 vocoder inference failed: missing 'wav' output");
  EXPECT_EQ(failing("DurationPredictor.mlmodelc", renameOutput("seconds")),
            "Supertonic3 duration_predictor inference failed: missing 'duration' output");
  EXPECT_EQ(failing("TextEncoder.mlmodelc", renameOutput("embedding")),
            "Supertonic3 text_encoder inference failed: missing 'text_emb' output");
  EXPECT_EQ(failing(kDynamic, renameOutput("latent")),
            "Supertonic3 vector_estimator inference failed: missing 'denoised_latent' output");
  EXPECT_EQ(failing(kDynamic, [](ml::ScriptedModel& model) { model.failOnPrediction = 2; }),
            "Supertonic3 vector_estimator inference failed: scripted prediction failure");
  EXPECT_EQ(failing(kDynamic,
                    [](ml::ScriptedModel& model) {
                      model.predict = [](const ml::ScriptedCall&) {
                        // 144 × 14 = 2016 values, one frame short of the 15 frames the estimator
                        // output must have.
                        return ml::DictionaryFeatureProvider{{"denoised_latent", ml::MultiArray({1, 144, 14}, ml::DataType::float32)}};
                      };
                    }),
            "Supertonic3 vector_estimator tensor shape mismatch: expected [1, 144, 15], got count=2016");
}

}  // namespace supertonic3_synthesizer_tests
}  // namespace tessaro::test
