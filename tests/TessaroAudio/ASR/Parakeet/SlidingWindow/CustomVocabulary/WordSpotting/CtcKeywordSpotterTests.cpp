/*
 * Runs CtcKeywordSpotter against scripted mel and encoder models whose outputs are known exactly,
 * then checks its matrix functions directly. The Rig puts a token in the first sample of each
 * 1280-sample frame. The mel script copies those samples out as features, and the encoder script
 * turns each feature into a one-hot logit row. Every expected log-probability row can therefore be
 * rebuilt: by expectedPass for one 240000-sample pass, and by expectedChunks for longer audio.
 * Later tests call log-softmax, the windowed search and the vocabulary scan on given matrices,
 * using a spotter built without models.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "platform/ml/MLError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcAlignmentBruteForce.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using LogProbs = CtcKeywordSpotter::LogProbs;
using tolvane::test::errorText;

// Output symbols of the scripted encoder: tokens 0…4, blank 5.
constexpr std::int64_t width = 6;
// The blank is the last column, and countingAudio never names it, since it uses only 0 to 4.
constexpr std::int64_t blank = 5;
constexpr std::int64_t frameSamples = 1280;
// expectedPass counts 240000 / 188 ≈ 1276.6 samples per kept frame, a little under the 1280-sample
// steps the mel script reads at.
constexpr std::int64_t modelFrames = 188;  // frames of one 240000-sample pass

// A sample value that names a token exactly, in float16 as in float32.
float sampleFor(std::int64_t token) { return static_cast<float>(token) / 16.0f; }
// Rounds back, so tokenOf(sampleFor(k)) is k; values such as 3/16 are exact in float16, which the
// float16 audio case needs.
std::int64_t tokenOf(float sample) { return std::lround(sample * 16.0f); }

// What the scripted models do. The mel model reads the first sample of each
// 1280-sample frame as that frame's feature; the encoder turns each feature
// into a row of logits, 10 for the token the feature names and 0 elsewhere.
struct Rig {
  int audioRank = 1;
  ml::DataType audioType = ml::DataType::float32;
  bool declareAudio = true;
  enum class Features { rank3, rank4, missing } features = Features::rank3;
  enum class MelLength { counted, zero, absent } melLength = MelLength::counted;
  int outputRank = 3;
  bool rawHead = false, plainHead = true;
  // The plain head names another token than the raw one (token + 1).
  bool plainHeadShifted = false;
  std::optional<std::int64_t> failOnEncoderPrediction;

  std::shared_ptr<ml::ScriptHandle> melScript, encoderScript;

  CtcKeywordSpotter make() {
    // Each rig registers its scripts under fresh names, so call records and prediction counts are
    // never shared between rigs.
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(counter++);
    ml::ScriptedModel mel;
    if (declareAudio)
      mel.description.inputs.push_back(ml::ModelDescription::arrayFeature(
          "audio", audioType, audioRank == 2 ? std::vector<std::int64_t>{1, 240000} : std::vector<std::int64_t>{240000}));
    // The lambda holds a copy of the rig, so it uses the settings as they were when make() ran.
    mel.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto audio = call.input("audio").floatValues();
      const auto length = call.input("audio_length").value(0);
      // Frames with no sample keep feature 0, which names token 0; the spotter sends a padded
      // 240000-sample array, so all 188 frames are read.
      std::vector<float> features(modelFrames, 0.0f);
      for (std::int64_t t = 0; t < modelFrames && t * frameSamples < static_cast<std::int64_t>(audio.size()); ++t)
        features[static_cast<std::size_t>(t)] = audio[static_cast<std::size_t>(t * frameSamples)];
      ml::DictionaryFeatureProvider out;
      if (rig.features != Features::missing)
        out.set("melspectrogram_features",
                ml::MultiArray::fromFloats(rig.features == Features::rank4 ? std::vector<std::int64_t>{1, 1, modelFrames, 1}
                                                                           : std::vector<std::int64_t>{1, 1, modelFrames},
                                           features));
      if (rig.melLength != MelLength::absent)
        out.set("mel_length", ml::MultiArray::fromValues({1}, ml::DataType::int32,
                                                         {rig.melLength == MelLength::zero ? 0.0 : std::ceil(length / 1280.0)}));
      return out;
    };
    ml::ScriptedModel encoder;
    encoder.failOnPrediction = failOnEncoderPrediction;
    encoder.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto features = call.input("melspectrogram_features").floatValues();
      auto head = [&](std::int64_t shift) {
        std::vector<std::int64_t> shape = rig.outputRank == 3 ? std::vector<std::int64_t>{1, modelFrames, width}
                                          : rig.outputRank == 4 ? std::vector<std::int64_t>{1, width, 1, modelFrames}
                                                                : std::vector<std::int64_t>{modelFrames, width};
        ml::MultiArray array(shape, ml::DataType::float32);
        for (std::int64_t t = 0; t < modelFrames; ++t) {
          // The modulo keeps a shifted id inside the six-entry row.
          const std::int64_t token = (tokenOf(features[static_cast<std::size_t>(t)]) + shift) % width;
          // Rank 4 puts the vocabulary in dimension 1 and frames in dimension 3; rank 3 uses {1,
          // frames, width}; any other rank gives a plain {frames, width} array.
          if (rig.outputRank == 4)
            array.setValue({0, token, 0, t}, 10.0);
          else if (rig.outputRank == 3)
            array.setValue({0, t, token}, 10.0);
          else
            array.setValue({t, token}, 10.0);
        }
        return array;
      };
      ml::DictionaryFeatureProvider out;
      if (rig.rawHead) out.set("ctc_head_raw_output", head(0));
      if (rig.plainHead) out.set("ctc_head_output", head(rig.plainHeadShifted ? 1 : 0));
      return out;
    };
    melScript = ml::ScriptedModels::registerScript("spotter-mel-" + id, mel);
    encoderScript = ml::ScriptedModels::registerScript("spotter-encoder-" + id, encoder);
    CtcModels models;
    models.melSpectrogram = ml::ScriptedModels::makeModel(melScript->name());
    models.encoder = ml::ScriptedModels::makeModel(encoderScript->name());
    return CtcKeywordSpotter(models, blank);
  }
};

// Audio whose 1280-sample frame f (counted over the whole audio) names token f % 5.
std::vector<float> countingAudio(std::size_t samples) {
  std::vector<float> audio(samples);
  // Sample i lies in frame i / 1280 of the whole audio, so frames name 0,1,2,3,4,0,… straight
  // across pass boundaries.
  for (std::size_t i = 0; i < samples; ++i) audio[i] = sampleFor(static_cast<std::int64_t>(i / frameSamples) % 5);
  return audio;
}

std::vector<float> oneHotRow(std::int64_t token) {
  std::vector<float> logits(width, 0.0f);
  logits[static_cast<std::size_t>(token)] = 10.0f;
  // One row through log-softmax with temperature 1 and no blank bias: the row the spotter should
  // give for a frame naming this token.
  return CtcKeywordSpotter::applyLogSoftmax({logits}, blank, 1.0f, 0.0f)[0];
}

// The rows one pass over `audio` (at most 240000 samples) must give.
LogProbs expectedPass(std::span<const float> audio) {
  const auto used = static_cast<std::int64_t>(audio.size());
  // Kept rows are ceil(used / (240000/188)), clamped to 1…188; 8960 samples give ceil(7.02) = 8,
  // and one sample gives 1.
  const auto kept = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::ceil(static_cast<double>(used) / (240000.0 / modelFrames))), 1, modelFrames);
  LogProbs rows;
  for (std::int64_t t = 0; t < kept; ++t)
    rows.push_back(oneHotRow(t * frameSamples < used ? tokenOf(audio[static_cast<std::size_t>(t * frameSamples)]) : 0));
  return rows;
}

float logMean(float a, float b) {
  const float m = std::max(a, b);
  // The log of the mean of two probabilities, shifted by the larger value to avoid overflow;
  // logMean(x, x) is x.
  return m + std::log(std::exp(a - m) + std::exp(b - m)) - std::log(2.0f);
}

void expectRowsEqual(const LogProbs& actual, const LogProbs& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t t = 0; t < actual.size(); ++t) {
    ASSERT_EQ(actual[t].size(), expected[t].size()) << "row " << t;
    for (std::size_t v = 0; v < actual[t].size(); ++v) ASSERT_FLOAT_EQ(actual[t][v], expected[t][v]) << "row " << t;
  }
}

TEST(CtcKeywordSpotter, NoSamplesRunsNoModel) {
  Rig rig;
  const auto spotter = rig.make();
  // Empty audio returns before either model runs, with zero duration and zero counts.
  const auto result = spotter.computeLogProbs({});
  EXPECT_TRUE(result.logProbs.empty());
  EXPECT_EQ(result.frameDuration, 0.0);
  EXPECT_EQ(result.totalFrames, 0);
  EXPECT_EQ(result.audioSamplesUsed, 0);
  const CustomVocabularyContext vocabulary({CustomVocabularyTerm("alpha", {}, {}, {}, std::vector<std::int64_t>{1})},
                                           0.5f, -12.0f, 0.5f, 0.5f, 3);
  const auto spotted = spotter.spotKeywordsWithLogProbs({}, vocabulary);
  EXPECT_TRUE(spotted.detections.empty());
  EXPECT_EQ(spotted.totalFrames, 0);
  EXPECT_EQ(rig.melScript->predictionCount() + rig.encoderScript->predictionCount(), 0);
}

TEST(CtcKeywordSpotter, OnePassKeepsTheFramesOfTheRealAudio) {
  for (std::size_t samples : {std::size_t{1}, std::size_t{1280 * 7}, std::size_t{100000}, std::size_t{240000}}) {
    SCOPED_TRACE(samples);
    Rig rig;
    const auto audio = countingAudio(samples);
    const auto result = rig.make().computeLogProbs(audio);
    expectRowsEqual(result.logProbs, expectedPass(audio));
    EXPECT_EQ(result.totalFrames, static_cast<std::int64_t>(result.logProbs.size()));
    EXPECT_EQ(result.audioSamplesUsed, static_cast<std::int64_t>(samples));
    // Frame duration is samples per kept frame divided by 16000 samples per second.
    EXPECT_DOUBLE_EQ(result.frameDuration, static_cast<double>(samples) / static_cast<double>(result.totalFrames) / 16000.0);
    EXPECT_EQ(rig.melScript->predictionCount(), 1);
    const auto melInput = rig.melScript->calls()[0].inputs;
    // The length sent is the real sample count, while the array itself is padded to one full pass.
    EXPECT_EQ(melInput.multiArray("audio_length")->value(0), static_cast<double>(samples));
    EXPECT_EQ(melInput.multiArray("audio")->count(), 240000);
  }
  Rig rig;
  // One sample still keeps one frame, and a full pass keeps all 188.
  EXPECT_EQ(rig.make().computeLogProbs(countingAudio(1)).totalFrames, 1);
  EXPECT_EQ(rig.make().computeLogProbs(countingAudio(240000)).totalFrames, modelFrames);
}

// The rows of a chunked run rebuilt from its passes: each pass's own rows,
// the 25 rows where two passes overlap combined as the mean of probabilities.
LogProbs expectedChunks(const std::vector<float>& audio) {
  LogProbs merged;
  // Passes start every 208000 samples, so consecutive 240000-sample passes share 32000 samples;
  // the loop ends with the pass that reaches the end of the audio.
  for (std::size_t start = 0;; start += 208000) {
    const std::size_t end = std::min(audio.size(), start + 240000);
    const LogProbs pass = expectedPass(std::span<const float>(audio).subspan(start, end - start));
    // The overlap is 25 rows, or fewer when the merged rows or the new pass are shorter.
    const std::size_t shared = std::min<std::size_t>({25, merged.size(), pass.size()});
    for (std::size_t j = 0; j < shared; ++j)
      for (std::size_t v = 0; v < width; ++v)
        merged[merged.size() - shared + j][v] = logMean(merged[merged.size() - shared + j][v], pass[j][v]);
    // The rows of the new pass that are not in the overlap are appended unchanged.
    merged.insert(merged.end(), pass.begin() + static_cast<std::ptrdiff_t>(shared), pass.end());
    if (end == audio.size()) break;
  }
  return merged;
}

TEST(CtcKeywordSpotter, LongAudioIsSpottedInOverlappingPassesMergedByTheirMeanProbability) {
  struct Case {
    std::size_t samples;
    std::vector<std::int64_t> passLengths;
  };
  // 240001 samples give passes of 240000 and 240001 − 208000 = 32001; 500000 give passes starting
  // at 0, 208000 and 416000, the last one 84000 long.
  for (const Case& c : {Case{240001, {240000, 32001}}, Case{500000, {240000, 240000, 84000}}}) {
    SCOPED_TRACE(c.samples);
    Rig rig;
    const auto audio = countingAudio(c.samples);
    const auto result = rig.make().computeLogProbs(audio);
    std::vector<std::int64_t> lengths;
    for (const auto& call : rig.melScript->calls())
      lengths.push_back(static_cast<std::int64_t>(call.inputs.multiArray("audio_length")->value(0)));
    EXPECT_EQ(lengths, c.passLengths);
    expectRowsEqual(result.logProbs, expectedChunks(audio));
    // A chunked run reports the full-pass duration, 240000 / 188 / 16000 seconds per frame, and
    // not the real audio length divided by the row count.
    EXPECT_DOUBLE_EQ(result.frameDuration, 240000.0 / modelFrames / 16000.0);
    EXPECT_EQ(result.audioSamplesUsed, static_cast<std::int64_t>(c.samples));
  }
}

TEST(CtcKeywordSpotter, MergingTwoIdenticalRowsGivesTheSameRow) {
  // One token throughout: every pass, and so every overlap, has the same row.
  Rig rig;
  // 300000 samples give passes of 240000 and 92000; the second keeps ceil(92000 / 1276.6) = 73
  // rows.
  const std::vector<float> audio(300000, sampleFor(3));
  const auto result = rig.make().computeLogProbs(audio);
  ASSERT_EQ(result.totalFrames, 188 + 73 - 25);  // the second pass's 92000 samples keep 73 rows
  // Rows 163…187 are the merged overlap; the very last rows are the
  // second pass's zero padding.
  for (std::size_t t = 0; t < 188; ++t)
    for (std::size_t v = 0; v < width; ++v) ASSERT_FLOAT_EQ(result.logProbs[t][v], oneHotRow(3)[v]) << "row " << t;
}

TEST(CtcKeywordSpotter, AudioArrayFollowsTheMelModelsDescription) {
  struct Case {
    bool declared;
    int rank;
    ml::DataType type;
    std::vector<std::int64_t> shape;
    ml::DataType expectedType;
  };
  // An undeclared audio input gets a rank-one float32 array of 240000 samples.
  const std::vector<Case> cases{
      {true, 1, ml::DataType::float32, {240000}, ml::DataType::float32},
      {true, 2, ml::DataType::float32, {1, 240000}, ml::DataType::float32},
      {true, 1, ml::DataType::float16, {240000}, ml::DataType::float16},
      {true, 2, ml::DataType::float16, {1, 240000}, ml::DataType::float16},
      {false, 1, ml::DataType::float32, {240000}, ml::DataType::float32},
  };
  const auto audio = countingAudio(50000);
  for (const Case& c : cases) {
    Rig rig;
    rig.declareAudio = c.declared;
    rig.audioRank = c.rank;
    rig.audioType = c.type;
    const auto result = rig.make().computeLogProbs(audio);
    const auto sent = *rig.melScript->calls()[0].inputs.multiArray("audio");
    EXPECT_EQ(sent.shape(), c.shape);
    EXPECT_EQ(sent.dataType(), c.expectedType);
    // Sample 49999, the last real one, comes through exactly, in float16 too; sample 50000 is zero
    // padding.
    EXPECT_EQ(sent.value(49999), audio[49999]);
    EXPECT_EQ(sent.value(50000), 0.0);
    expectRowsEqual(result.logProbs, expectedPass(audio));
  }
}

TEST(CtcKeywordSpotter, ReadsRankThreeAndRankFourOutputsAlike) {
  const auto audio = countingAudio(90000);
  for (int rank : {3, 4}) {
    Rig rig;
    rig.outputRank = rank;
    // Rank 3 {1, frames, width} and rank 4 {1, width, 1, frames} are read as the same rows.
    expectRowsEqual(rig.make().computeLogProbs(audio).logProbs, expectedPass(audio));
  }
}

TEST(CtcKeywordSpotter, RawHeadWinsOverThePlainOne) {
  const auto audio = countingAudio(60000);
  Rig both;
  both.rawHead = true;
  both.plainHeadShifted = true;
  // When the raw head is present only it is read, so the shifted plain head leaves the rows
  // unchanged.
  expectRowsEqual(both.make().computeLogProbs(audio).logProbs, expectedPass(audio));
  Rig plainOnly;
  plainOnly.plainHeadShifted = true;
  const auto plain = plainOnly.make().computeLogProbs(audio).logProbs;
  EXPECT_EQ(plain[1], oneHotRow(2));  // frame 1 names token 1, shifted to 2
}

TEST(CtcKeywordSpotter, MelLengthComesFromItsOutputOrTheFeatureShape) {
  const auto audio = countingAudio(12800);
  auto sentLength = [&](Rig rig) {
    rig.make().computeLogProbs(audio);
    const auto inputs = rig.encoderScript->calls()[0].inputs;
    // Each encoder call also receives input_1 as a {1,1,1,1} float16 array.
    EXPECT_EQ(inputs.multiArray("input_1")->shape(), (std::vector<std::int64_t>{1, 1, 1, 1}));
    EXPECT_EQ(inputs.multiArray("input_1")->dataType(), ml::DataType::float16);
    return inputs.multiArray("mel_length")->value(0);
  };
  Rig counted;
  // 12800 samples give mel_length ceil(12800 / 1280) = 10, which is passed on as the mel model
  // reported it.
  EXPECT_EQ(sentLength(counted), 10.0);
  Rig absent;
  absent.melLength = Rig::MelLength::absent;
  EXPECT_EQ(sentLength(absent), static_cast<double>(modelFrames));  // the features' last dimension
  Rig fourDimensional;
  fourDimensional.features = Rig::Features::rank4;
  EXPECT_EQ(sentLength(fourDimensional), static_cast<double>(modelFrames));  // dimension 2 replaces the output
}

TEST(CtcKeywordSpotter, ModelsOfTheWrongShapeFailWithTheirTexts) {
  const auto audio = countingAudio(20000);
  // Runs one pass over 20000 samples and returns the text of whatever it throws.
  auto failure = [&](Rig rig) { return errorText([&] { rig.make().computeLogProbs(audio); }); };
  Rig noFeatures;
  noFeatures.features = Rig::Features::missing;
  EXPECT_EQ(failure(noFeatures), "ASR processing failed: Missing melspectrogram_features from CTC MelSpectrogram model");
  Rig zeroLength;
  zeroLength.melLength = Rig::MelLength::zero;
  EXPECT_EQ(failure(zeroLength), "ASR processing failed: Invalid mel_length for CTC encoder input");
  Rig noHead;
  noHead.plainHead = false;
  EXPECT_EQ(failure(noHead),
            "ASR processing failed: Missing CTC head output from encoder model (expected ctc_head_raw_output or "
            "ctc_head_output)");
  Rig rankTwo;
  rankTwo.outputRank = 2;
  // A rank-2 output is rejected, and its shape appears in the text.
  EXPECT_EQ(failure(rankTwo), "ASR processing failed: Unexpected CTC output rank: [188, 6]");
  // A failing later pass ends a chunked call with the runtime's error.
  Rig failingSecondPass;
  failingSecondPass.failOnEncoderPrediction = 2;
  // One pass makes only one encoder prediction, so the failure set for the second never happens.
  EXPECT_EQ(failure(failingSecondPass), "(no error)");
  failingSecondPass.failOnEncoderPrediction = 2;
  auto spotter = failingSecondPass.make();
  // 300000 samples need two passes; the second encoder prediction fails, and the runtime's MLError
  // escapes after exactly two predictions.
  EXPECT_THROW(spotter.computeLogProbs(countingAudio(300000)), ml::MLError);
  EXPECT_EQ(failingSecondPass.encoderScript->predictionCount(), 2);
}

TEST(CtcKeywordSpotter, LogSoftmaxNormalisesEachRow) {
  const LogProbs raw{{1.0f, 2.0f, 3.0f}, {}, {0.0f, 0.0f}};
  const auto plain = CtcKeywordSpotter::applyLogSoftmax(raw, 1, 1.0f, 0.0f);
  // The log-sum-exp of 1, 2 and 3, written around the largest value, 3.
  const float shift = 3.0f + std::log(std::exp(-2.0f) + std::exp(-1.0f) + 1.0f);
  EXPECT_EQ(plain[0], (std::vector<float>{1.0f - shift, 2.0f - shift, 3.0f - shift}));
  // An empty row stays empty, and two equal logits each get -log 2.
  EXPECT_TRUE(plain[1].empty());
  EXPECT_FLOAT_EQ(plain[2][0], -std::log(2.0f));
  float total = 0.0f;
  for (float value : plain[0]) total += std::exp(value);
  EXPECT_FLOAT_EQ(total, 1.0f);
  // A temperature divides the logits first.
  EXPECT_EQ(CtcKeywordSpotter::applyLogSoftmax(raw, 1, 2.0f, 0.0f)[0],
            CtcKeywordSpotter::applyLogSoftmax({{0.5f, 1.0f, 1.5f}}, 1, 1.0f, 0.0f)[0]);
  // The blank bias lowers the blank alone, without renormalising, and only
  // when the blank lies inside the row.
  const auto biased = CtcKeywordSpotter::applyLogSoftmax(raw, 1, 1.0f, 2.0f);
  // A bias of 2 is subtracted from the blank column (1) only, so that row no longer sums to
  // probability 1.
  EXPECT_EQ(biased[0], (std::vector<float>{plain[0][0], plain[0][1] - 2.0f, plain[0][2]}));
  // Blank 3 lies past the end of these rows and -1 before their start; both leave the rows
  // unbiased.
  EXPECT_EQ(CtcKeywordSpotter::applyLogSoftmax(raw, 3, 1.0f, 2.0f), plain);
  EXPECT_EQ(CtcKeywordSpotter::applyLogSoftmax(raw, -1, 1.0f, 2.0f), plain);
}

// --- The vocabulary scan and the windowed search, over given matrices. ---

CtcKeywordSpotter matrixSpotter(std::int64_t blankId = 3) { return CtcKeywordSpotter(CtcModels{}, blankId); }

TEST(CtcKeywordSpotter, WindowedSearchEqualsTheBestAlignmentInsideTheWindow) {
  std::mt19937 random(2061);
  const auto spotter = matrixSpotter();
  for (int round = 0; round < 300; ++round) {
    const std::size_t frames = 1 + random() % 8;
    const LogProbs matrix = test::randomMatrix(random, frames, 4);
    const auto tokens = test::randomTokens(random, 1 + random() % 3);
    // from runs from -1 to frames and to from 0 to frames + 2, so windows cross both ends of the
    // matrix and may be empty.
    const auto from = static_cast<std::int64_t>(random() % (frames + 2)) - 1;
    const auto to = static_cast<std::int64_t>(random() % (frames + 3));
    const auto found = spotter.ctcWordSpotConstrained(matrix, tokens, from, to);
    const std::int64_t start = std::max<std::int64_t>(0, from);
    const std::int64_t end = std::min<std::int64_t>(to, static_cast<std::int64_t>(frames));
    SCOPED_TRACE("round " + std::to_string(round));
    // A window shorter than the token count cannot align: the result is -infinity with an empty
    // span at the clamped start.
    if (end - start < static_cast<std::int64_t>(tokens.size())) {
      EXPECT_EQ(found, (CtcDPAlgorithm::Detection{-std::numeric_limits<float>::infinity(), start, start}));
      continue;
    }
    const LogProbs window(matrix.begin() + start, matrix.begin() + end);
    const test::BruteForce reference(window, tokens, 3);
    std::size_t bestRow = 0;
    float best = CtcDPAlgorithm::unreachable;
    // End rows run from the token count onward, and the strict comparison keeps the earliest best
    // row.
    for (std::size_t t = tokens.size(); t < window.size() + 1; ++t)
      if (reference.cell(t, tokens.size()).score > best) {
        best = reference.cell(t, tokens.size()).score;
        bestRow = t;
      }
    const auto counted = CtcDPAlgorithm::nonWildcardCount(tokens);
    // The score is divided by the number of non-wildcard tokens, or left as is when every token is
    // a wildcard.
    EXPECT_EQ(found.score, counted > 0 ? best / static_cast<float>(counted) : best);
    // No alignment at all: the frames of row 0, which no path sets.
    const auto& spans = reference.cell(bestRow, tokens.size()).spans;
    // An empty span set means no path reaches the best row, as with a doubled token in a two-frame
    // window, and the span then sits at start; otherwise the reference's spans are relative to the
    // window, so start is taken off the found frames.
    if (spans.empty())
      EXPECT_EQ(std::make_pair(found.startFrame, found.endFrame), std::make_pair(start, start));
    else
      EXPECT_TRUE(spans.count({found.startFrame - start, found.endFrame - start}));
  }
}

TEST(CtcKeywordSpotter, WindowedSearchOfOneTokenFindsItsLikeliestFrame) {
  // Blank (column 3) costs -0.1 in every frame; token 1 costs -0.4 at frames 2 and 4 and -1.0 at
  // frame 3.
  LogProbs matrix(6, std::vector<float>{-3.0f, -3.0f, -3.0f, -0.1f});
  matrix[2][1] = -0.4f;
  matrix[4][1] = -0.4f;
  matrix[3][1] = -1.0f;
  // Trailing blanks only lower the score, so the best ends right after the token: frames 2 and 4
  // tie at -0.4, and the result takes frame 2, spanning 2 to 3.
  EXPECT_EQ(matrixSpotter().ctcWordSpotConstrained(matrix, std::vector<std::int64_t>{1}, 0, 6),
            (CtcDPAlgorithm::Detection{-0.4f, 2, 3}));
  constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
  // The empty window 4 to 4 gives -infinity at frame 4.
  EXPECT_EQ(matrixSpotter().ctcWordSpotConstrained(matrix, std::vector<std::int64_t>{1}, 4, 4),
            (CtcDPAlgorithm::Detection{minusInfinity, 4, 4}));
  // from -3 clamps to 0, which leaves two frames for three tokens.
  EXPECT_EQ(matrixSpotter().ctcWordSpotConstrained(matrix, std::vector<std::int64_t>{1, 2, 0}, -3, 2),
            (CtcDPAlgorithm::Detection{minusInfinity, 0, 0}));
  // With no tokens the result is also -infinity, with an empty span at the window start, 1.
  EXPECT_EQ(matrixSpotter().ctcWordSpotConstrained(matrix, {}, 1, 5), (CtcDPAlgorithm::Detection{minusInfinity, 1, 1}));
}

CustomVocabularyTerm termWith(std::string text, std::optional<std::vector<std::int64_t>> ctcIds,
                              std::optional<std::vector<std::int64_t>> ids = std::nullopt) {
  // Only the text, the recognizer ids and the CTC ids are set; the other two fields are left
  // empty.
  return CustomVocabularyTerm(std::move(text), std::nullopt, std::nullopt, std::move(ids), std::move(ctcIds));
}

TEST(CtcKeywordSpotter, VocabularyScanThresholdsAndSkips) {
  // Tokens 0…4 spoken once each in frames 1…5 with log-probability -13:
  // a five-token term scoring -13 per token.
  LogProbs matrix(8, std::vector<float>(6, -40.0f));
  // Frame f holds token f-1 at -13, so the five tokens over frames 1…5 sum to -65, and -65 / 5 =
  // -13.
  for (std::size_t f = 1; f <= 5; ++f) matrix[f][f - 1] = -13.0f;
  const std::vector<std::int64_t> five{0, 1, 2, 3, 4};
  auto spotted = [&](std::vector<CustomVocabularyTerm> terms, std::optional<float> minScore) {
    const CustomVocabularyContext vocabulary(std::move(terms), 0.5f, -12.0f, 0.5f, 0.5f, 3);
    // Blank 5 here is the last column, so the -40 entries make it unlikely everywhere.
    return matrixSpotter(5).spotKeywordsFromLogProbs(matrix, 0.08, vocabulary, minScore);
  };
  // Without a minimum the bar is -15; a minimum of -10 becomes -12 for five tokens, -11 becomes -13.
  const auto plain = spotted({termWith("fivefold", five)}, std::nullopt);
  ASSERT_EQ(plain.detections.size(), 1u);
  const auto& detection = plain.detections[0];
  EXPECT_EQ(detection.term.text(), "fivefold");
  EXPECT_EQ(detection.score, -13.0f);
  EXPECT_EQ(detection.startFrame, 1);
  // endFrame 6 is one past the last token frame, and the times are frame × 0.08.
  EXPECT_EQ(detection.endFrame, 6);
  EXPECT_EQ(detection.totalFrames, 8);
  EXPECT_DOUBLE_EQ(detection.startTime, 0.08);
  EXPECT_DOUBLE_EQ(detection.endTime, 6 * 0.08);
  EXPECT_EQ(plain.totalFrames, 8);
  EXPECT_EQ(plain.frameDuration, 0.08);
  // The detections come back with the given matrix unchanged.
  EXPECT_EQ(plain.logProbs, matrix);
  EXPECT_TRUE(spotted({termWith("fivefold", five)}, -10.0f).detections.empty());
  // The score -13 equals the -13 bar and is kept, so the comparison is inclusive.
  EXPECT_EQ(spotted({termWith("fivefold", five)}, -11.0f).detections.size(), 1u);

  // Too short ("ab" < 3 characters; "ñé" counts two), no tokens, empty CTC
  // ids that do not fall back to the recognizer's ids; then the ids used
  // when there are no CTC ids at all.
  const auto skipped = spotted({termWith("ab", five), termWith("ñé", five), termWith("none", std::nullopt),
                                termWith("empty", std::vector<std::int64_t>{}, five),
                                termWith("fallback", std::nullopt, five)},
                               std::nullopt);
  ASSERT_EQ(skipped.detections.size(), 1u);
  EXPECT_EQ(skipped.detections[0].term.text(), "fallback");

  const CustomVocabularyContext vocabulary({termWith("fivefold", five)}, 0.5f, -12.0f, 0.5f, 0.5f, 3);
  // An empty matrix reports zero duration even though 0.08 was passed in.
  const auto empty = matrixSpotter(5).spotKeywordsFromLogProbs({}, 0.08, vocabulary, std::nullopt);
  EXPECT_TRUE(empty.detections.empty());
  EXPECT_EQ(empty.frameDuration, 0.0);
  EXPECT_EQ(empty.totalFrames, 0);
}

TEST(CtcKeywordSpotter, SpotsTermsInAudioThroughTheModels) {
  // Frames name tokens 0,1,2,3,4,0,1,… : the term "1 2" is spoken in frames
  // 1–2, 6–7, 11–12 …; each is one detection in start order.
  Rig rig;
  // 15 frames are 19200 samples, which keep ceil(19200 / 1276.6) = 16 rows; the last row comes
  // from padding.
  const auto audio = countingAudio(1280 * 15);
  const CustomVocabularyContext vocabulary({termWith("onetwo", std::vector<std::int64_t>{1, 2})}, 0.5f, -12.0f, 0.5f,
                                           0.5f, 3);
  const auto result = rig.make().spotKeywordsWithLogProbs(audio, vocabulary, -1.0f);
  std::vector<std::int64_t> starts;
  for (const auto& detection : result.detections) starts.push_back(detection.startFrame);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{1, 6, 11}));
  EXPECT_EQ(result.totalFrames, 16);
  // 19200 samples over 16 rows gives 0.075 s per frame.
  EXPECT_DOUBLE_EQ(result.frameDuration, 1280.0 * 15 / 16 / 16000);
}

}  // namespace
}  // namespace tessaro
