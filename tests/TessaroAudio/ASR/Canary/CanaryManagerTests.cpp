// The Canary recognizer end to end on the scripted set: windows, greedy
// decoding, the decoder's context, output layouts and failures; and its
// token streams and text as tables.

#include "TessaroAudio/ASR/Canary/CanaryManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/AudioFile.h"
#include "TessaroAudio/Shared/AudioWAV.h"
#include "tests/TessaroAudio/ASR/Canary/ScriptedCanaryModels.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <limits>

using namespace tessaro;
using namespace tessaro::test::canary;
using tolvane::test::errorText;
namespace fs = std::filesystem;

namespace {

// Frame tokens: `count` words, one every `spacing` frames from frame 0.
std::vector<std::int64_t> spacedTokens(std::size_t frameCount, std::size_t spacing) {
  // Zero marks a silent frame; word tokens cycle from firstWord through lastWord, so with spacing
  // 4, frames 0, 4 and 8 get firstWord, firstWord + 1 and firstWord + 2.
  std::vector<std::int64_t> frameTokens(frameCount, 0);
  for (std::size_t f = 0; f < frameCount; f += spacing)
    frameTokens[f] = firstWord + static_cast<std::int64_t>((f / spacing) % (lastWord - firstWord + 1));
  return frameTokens;
}

// The tokens of the frames that hold real samples.
std::vector<std::int64_t> wordsOf(const std::vector<std::int64_t>& frameTokens, std::size_t samples) {
  std::vector<std::int64_t> words;
  // A frame counts when its first sample lies before `samples`, so a cut-off last frame still
  // contributes its word.
  for (std::size_t f = 0; f < frameTokens.size() && f * frameSamples < samples; ++f)
    if (frameTokens[f] != 0) words.push_back(frameTokens[f]);
  return words;
}

CanaryManager makeManager(Rig& rig) { return CanaryManager(rig.models(), rig.prompt); }

TEST(CanaryManager, OneWindowGivesTheWordsOfTheAudio) {
  Rig rig;
  auto manager = makeManager(rig);
  const std::vector<std::int64_t> frameTokens{0, 400, 0, 0, 401, 402, 0, 21};
  // The zeros produce nothing; 400, 401, 402 read as "Good morning." and 21 as t21.
  EXPECT_EQ(manager.transcribe(tokenAudio(frameTokens)), "Good morning. t21");
  EXPECT_EQ(rig.preprocessor->predictionCount(), 1);
  EXPECT_EQ(rig.encoder->predictionCount(), 1);
  // One decoder and one projection run per token, the end token included.
  EXPECT_EQ(rig.decoder->predictionCount(), 5);
  EXPECT_EQ(rig.projection->predictionCount(), 5);
}

// Windows are 240000 samples (15 s at 16 kHz) and start 192000 (12 s) apart, so neighbours share 3
// s: 240001 samples need a second window at 192000, 500000 need a third at 384000, and even no
// audio gets one window.
TEST(CanaryManager, LongAudioIsCutIntoWindowsTwelveSecondsApart) {
  const struct {
    std::size_t samples;
    std::vector<std::size_t> starts;
  } cases[] = {
      {240000, {0}},
      {240001, {0, 192000}},
      {500000, {0, 192000, 384000}},
      {0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    Rig rig;
    auto manager = makeManager(rig);
    // One frame more than the samples fill, so the last partial frame carries a token too.
    const auto frameTokens = spacedTokens(c.samples / frameSamples + 1, 4);
    const auto audio = tokenAudio(frameTokens, c.samples);
    // Words from the overlap appear only once, so the windows' streams are merged and not simply
    // concatenated.
    EXPECT_EQ(manager.transcribe(audio), textOf(wordsOf(frameTokens, c.samples)));

    const auto calls = rig.preprocessor->calls();
    ASSERT_EQ(calls.size(), c.starts.size());
    for (std::size_t w = 0; w < calls.size(); ++w) {
      const std::size_t start = c.starts[w];
      // The last window holds only what remains: for 500000 samples, 500000 − 384000 = 116000.
      const std::size_t length = std::min<std::size_t>(240000, c.samples - start);
      EXPECT_EQ(calls[w].inputs.multiArray("audio_length")->value(0), static_cast<double>(length));
      const auto signal = calls[w].inputs.multiArray("audio_signal")->floatValues();
      // Every window input is padded to the full 240000, whatever its real length.
      ASSERT_EQ(signal.size(), 240000u);
      EXPECT_TRUE(std::equal(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(length),
                             audio.begin() + static_cast<std::ptrdiff_t>(start)));
    }
  }
}

TEST(CanaryManager, DecodingStopsAtTheEndTokenOrAtTheDecoderLength) {
  const auto everyFrame = spacedTokens(188, 1);
  // The prompt takes 10 of the decoder's positions: a length of 10 or less leaves no room and no
  // decoder run, 16 leaves 6 tokens, 128 leaves 118, and no declared length behaves like 128. A
  // decode cut off by the length spends no run on an end token, so runs equal tokens; a decode
  // that ends by itself spends one more run on the end token, as the last case shows with 2 tokens
  // and 3 runs.
  const struct {
    const char* name;
    std::optional<std::int64_t> length;
    std::vector<std::int64_t> frameTokens;
    std::size_t tokens;
    std::int64_t decoderRuns;
  } cases[] = {
      {"end token first", 128, {0, 0, 0}, 0, 1},
      {"prompt fills the sequence", 10, everyFrame, 0, 0},
      {"prompt longer than the sequence", 6, everyFrame, 0, 0},
      {"declared length 16", 16, everyFrame, 6, 6},
      {"declared length 128", 128, everyFrame, 118, 118},
      {"no declared length", std::nullopt, everyFrame, 118, 118},
      {"room left after the last word", 40, {20, 0, 21}, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.decoderLength = c.length;
    auto manager = makeManager(rig);
    const auto all = wordsOf(c.frameTokens, 240000);
    // Audio as long as the frames, but never more than one window.
    const std::size_t samples = std::min<std::size_t>(c.frameTokens.size() * frameSamples, 240000);
    EXPECT_EQ(manager.transcribe(tokenAudio(c.frameTokens, samples)),
              textOf(std::vector<std::int64_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.tokens))));
    EXPECT_EQ(rig.decoder->predictionCount(), c.decoderRuns);
  }
}

TEST(CanaryManager, TheEncoderLengthMasksTheContextAndItsAbsenceUnmasksAll) {
  for (bool lengthOutput : {true, false}) {
    SCOPED_TRACE(lengthOutput);
    Rig rig;
    rig.encoderLengthOutput = lengthOutput;
    rig.recordDecoderInputs = true;
    auto manager = makeManager(rig);
    // 20 frames: 25600 samples, 160 mel frames, 20 encoder frames.
    EXPECT_EQ(manager.transcribe(tokenAudio({22, 0, 23}, 20 * frameSamples)), "t22 t23");
    // Only the first decoder call is inspected; its mask spans all 188 encoder positions.
    const auto mask = rig.decoder->calls().at(0).inputs.multiArray("encoder_mask")->floatValues();
    ASSERT_EQ(mask.size(), 188u);
    for (std::size_t t = 0; t < mask.size(); ++t)
      EXPECT_EQ(mask[t], lengthOutput && t >= 20 ? 0.0f : 1.0f) << "frame " << t;
  }

  // No sample at all: still the first frame unmasked.
  Rig rig;
  rig.recordDecoderInputs = true;
  auto manager = makeManager(rig);
  EXPECT_EQ(manager.transcribe(std::vector<float>{}), "");
  const auto mask = rig.decoder->calls().at(0).inputs.multiArray("encoder_mask")->floatValues();
  EXPECT_EQ(mask[0], 1.0f);
  EXPECT_EQ(mask[1], 0.0f);
  // A real length of 0 reaches the preprocessor, yet mask position 0 is still open.
  EXPECT_EQ(rig.preprocessor->calls().at(0).inputs.multiArray("audio_length")->value(0), 0.0);
}

TEST(CanaryManager, PaddedAndHalfPrecisionOutputsGiveTheSameText) {
  const auto frameTokens = spacedTokens(188, 3);
  const std::string expected = textOf(wordsOf(frameTokens, 240000));
  for (auto [padded, float16] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::to_string(padded) + " " + std::to_string(float16));
    Rig rig;
    rig.padded = padded;
    rig.float16 = float16;
    // 190 encoder frames instead of 188: the extra frames and the float16 logits must leave the
    // chosen tokens unchanged.
    rig.encoderFramesOut = 190;
    auto manager = makeManager(rig);
    EXPECT_EQ(manager.transcribe(tokenAudio(frameTokens, 240000)), expected);
  }
}

TEST(CanaryManager, MissingAndShortOutputsAreRefusedByName) {
  const struct {
    const char* name;
    void (*configure)(Rig&);
    const char* message;
  } cases[] = {
      {"processed", [](Rig& r) { r.missing = Missing::processed; },
       "ASR processing failed: Canary preprocessor produced no `processed`"},
      {"processed_length", [](Rig& r) { r.missing = Missing::processedLength; },
       "ASR processing failed: Canary preprocessor produced no `processed`"},
      {"encoder", [](Rig& r) { r.missing = Missing::encoder; },
       "ASR processing failed: Canary encoder produced no `encoder`"},
      {"decoder", [](Rig& r) { r.missing = Missing::decoder; },
       "ASR processing failed: Canary decoder produced no `decoder`"},
      {"logits", [](Rig& r) { r.missing = Missing::logits; },
       "ASR processing failed: Canary projection produced no `logits`"},
      {"short encoder", [](Rig& r) { r.encoderFramesOut = 187; },
       "ASR processing failed: Canary encoder output `encoder` has shape [1, 1024, 187]; expected [1, 1024, at least 188]"},
      {"short decoder", [](Rig& r) { r.decoderPositionsOut = 127; },
       "ASR processing failed: Canary decoder output `decoder` has shape [1, 127, 1024]; expected [1, at least 128, 1024]"},
  };
  // Each failure must surface as an ASRError of kind processingFailed whose message names the
  // model and the output; a shape one short of 188 encoder frames or 128 decoder positions is
  // refused as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.configure(rig);
    auto manager = makeManager(rig);
    try {
      // Two word frames, enough to reach the decoder and the projection.
      manager.transcribe(tokenAudio({20, 21}));
      ADD_FAILURE() << "no error";
    } catch (const ASRError& error) {
      EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(CanaryManager, AFailingWindowFailsTheWholeTranscription) {
  Rig rig;
  auto models = rig.models();
  auto manager = CanaryManager(models, rig.prompt);
  // This audio spans two windows, so the preprocessor runs twice.
  const auto audio = tokenAudio(spacedTokens(300, 5));
  // The second window's preprocessor run fails.
  auto failing = rig.preprocessorModel();
  // Counting from 1: the first window succeeds and the second throws.
  failing.failOnPrediction = 2;
  const auto script = platform::ml::ScriptedModels::registerScript(rig.preprocessor->name() + "-failing", failing);
  models.preprocessor = platform::ml::ScriptedModels::makeModel(script->name());
  auto failingManager = CanaryManager(models, rig.prompt);
  EXPECT_EQ(errorText([&] { failingManager.transcribe(audio); }), "scripted prediction failure");
  // No run follows the failed one.
  EXPECT_EQ(script->predictionCount(), 2);
  // The first manager was built before the preprocessor was swapped, so it still uses the working
  // one and returns every word.
  EXPECT_EQ(manager.transcribe(audio), textOf(wordsOf(spacedTokens(300, 5), audio.size())));
}

TEST(CanaryManager, AnEmptyPromptOrAMissingModelIsRefused) {
  Rig rig;
  // Both are checked in the constructor, before any transcription.
  EXPECT_THROW(CanaryManager(rig.models(), {}), std::invalid_argument);
  auto models = rig.models();
  models.projection = nullptr;
  EXPECT_THROW(CanaryManager(models, rig.prompt), std::invalid_argument);
}

TEST(CanaryManager, TranscriptionsRunOneAtATime) {
  namespace ml = platform::ml;
  Rig rig;
  auto models = rig.models();
  // Every model of the set counts the predictions running at once; the
  // preprocessor lingers so that a second transcription would overlap.
  auto active = std::make_shared<std::atomic<int>>(0);
  auto most = std::make_shared<std::atomic<int>>(0);
  auto counted = [&](ml::ScriptedModel model, const std::string& name, int delayMs) {
    model.recordInputs = false;
    model.delay = std::chrono::milliseconds(delayMs);
    // Wraps the original predict: raises the shared count of running predictions, records the
    // peak, and lowers the count when done.
    model.predict = [inner = model.predict, active, most](const ml::ScriptedCall& call) {
      const int now = ++*active;
      int seen = most->load();
      // Raises `most` to `now` unless another thread already stored a higher value; on failure
      // compare_exchange_weak reloads `seen`, and a spurious failure just loops.
      while (now > seen && !most->compare_exchange_weak(seen, now)) {
      }
      auto out = inner(call);
      --*active;
      return out;
    };
    const auto script = ml::ScriptedModels::registerScript(name + "-counted", model);
    return ml::ScriptedModels::makeModel(script->name());
  };
  // Only the preprocessor is slowed, by 20 ms, which gives another thread time to overlap unless
  // something serializes the calls.
  models.preprocessor = counted(rig.preprocessorModel(), rig.preprocessor->name(), 20);
  models.encoder = counted(rig.encoderModel(), rig.encoder->name(), 0);
  models.decoder = counted(rig.decoderModel(), rig.decoder->name(), 0);
  models.projection = counted(rig.projectionModel(), rig.projection->name(), 0);
  CanaryManager manager(models, rig.prompt);

  const auto frameTokens = spacedTokens(200, 10);
  const auto audio = tokenAudio(frameTokens);
  const std::string expected = textOf(wordsOf(frameTokens, audio.size()));
  std::vector<std::string> texts(3);
  std::vector<std::thread> threads;
  // Three threads share the manager and the audio; each writes only its own slot.
  for (auto& text : texts) threads.emplace_back([&] { text = manager.transcribe(audio); });
  for (auto& thread : threads) thread.join();
  for (const auto& text : texts) EXPECT_EQ(text, expected);
  // A peak of 1 across all four models means no two predictions ever ran together, not even
  // different stages of different transcriptions.
  EXPECT_EQ(most->load(), 1);
}

TEST(CanaryManager, AFileIsReadConvertedAndTranscribed) {
  tolvane::test::TemporaryFolder folder;
  Rig rig;
  auto manager = makeManager(rig);
  const auto frameTokens = spacedTokens(300, 6);
  const auto audio = tokenAudio(frameTokens);
  // 16 kHz WAV bytes of the same samples, written to a file that transcribe reads back.
  const auto bytes = AudioWAV::data(audio, 16000, false);
  std::ofstream(folder / "speech.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(manager.transcribe(folder / "speech.wav"), textOf(wordsOf(frameTokens, audio.size())));
  EXPECT_THROW(manager.transcribe(folder / "missing.wav"), AudioFileError);
}

class CanaryManagerLoading : public test::HubTest {};

TEST_F(CanaryManagerLoading, LoadFetchesTheSetAndUsesTheDefaultPrompt) {
  tolvane::test::TemporaryFolder published;
  Rig rig;
  // The int8 set is written in its published layout, then served file by file from the hub.
  rig.writeFolder(published.path(), CanaryPrecision::int8);
  for (const auto& entry : fs::recursive_directory_iterator(published.path()))
    if (entry.is_regular_file())
      hub.addFile("TessaroInference/canary-1b-v2-coreml", fs::relative(entry.path(), published.path()).generic_string(),
                  read(entry.path()));
  // load fetches into the models root directory and builds the manager with the default prompt.
  const auto manager = CanaryManager::load(CanaryPrecision::int8);
  EXPECT_TRUE(CanaryModels::modelsExist(
      CanaryModels::modelsRootDirectory() / "canary-1b-v2", CanaryPrecision::int8));
  // The scripted decoder poisons any other prompt.
  EXPECT_EQ(manager->transcribe(tokenAudio({0, 400, 401, 402})), "Good morning.");
}

TEST(CanaryTokenStreams, MergingJoinsWhereTheWindowsAgree) {
  // Five tokens, then 100 to 131, so 1 to 5 lie outside the prefix's last 32.
  std::vector<std::int64_t> longPrefix{1, 2, 3, 4, 5};
  for (std::int64_t t = 100; t < 132; ++t) longPrefix.push_back(t);
  // With 32 and 4, the prefix's last 32 tokens and the suffix's first 32 are searched for a shared
  // run of at least 4. On a join the whole prefix stays and the suffix continues after its copy of
  // the run: 9, 2, 3, 4, 5, 6, 7 leaves 6, 7 to append. Without such a run the streams are
  // concatenated. With two runs of four, 1 2 3 4 and 5 6 7 8, the run that comes first in the
  // prefix wins, leaving only 10 from the suffix.
  const struct {
    const char* name;
    std::vector<std::int64_t> prefix, suffix, expected;
  } cases[] = {
      {"run of three is too short", {1, 2, 3, 4, 5}, {3, 4, 5, 6}, {1, 2, 3, 4, 5, 3, 4, 5, 6}},
      {"run of four joins", {1, 2, 3, 4, 5}, {9, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
      {"empty prefix", {}, {7, 8}, {7, 8}},
      {"empty suffix", {7, 8}, {}, {7, 8}},
      {"run outside the last 32 of the prefix", longPrefix, {1, 2, 3, 4, 5, 6}, [&] {
         auto joined = longPrefix;
         for (std::int64_t t : {1, 2, 3, 4, 5, 6}) joined.push_back(t);
         return joined;
       }()},
      {"earliest of equal runs", {1, 2, 3, 4, 9, 5, 6, 7, 8}, {5, 6, 7, 8, 0, 1, 2, 3, 4, 10},
       {1, 2, 3, 4, 9, 5, 6, 7, 8, 10}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanaryManager::mergeTokenStreams(c.prefix, c.suffix, 32, 4), c.expected) << c.name;

  // A run beyond the first 32 tokens of the suffix is not found either.
  std::vector<std::int64_t> lateSuffix(40, 0);
  // 200 to 239, then 1 to 5 at suffix positions 40 to 44.
  for (std::size_t i = 0; i < 40; ++i) lateSuffix[i] = 200 + static_cast<std::int64_t>(i);
  for (std::int64_t t : {1, 2, 3, 4, 5}) lateSuffix.push_back(t);
  auto expected = std::vector<std::int64_t>{1, 2, 3, 4, 5};
  expected.insert(expected.end(), lateSuffix.begin(), lateSuffix.end());
  EXPECT_EQ(CanaryManager::mergeTokenStreams({{1, 2, 3, 4, 5}}, lateSuffix, 32, 4), expected);
}

TEST(CanaryTokenStreams, DetokenizeJoinsPiecesAndDropsSpecialTokens) {
  const Tokenizer tokenizer = Tokenizer::fromJson(vocabularyJson(), "vocab.json");
  // Ids 403, 16053, 7, 4 and 12345 leave no trace in the text, while id 2 stays as its piece
  // "<pad>"; a 403 between 400 and 401 leaves the join of "Good morning" unchanged.
  const struct {
    std::vector<std::int64_t> tokens;
    const char* text;
  } cases[] = {
      {{400, 401, 402}, "Good morning."},
      {{403, 400, 403, 401, 403}, "Good morning"},
      {{400, 403, 401}, "Good morning"},
      {{400, 401, 403, 402}, "Good morning."},
      {{16053, 7, 4, 400}, "Good"},
      {{400, 2, 401}, "Good<pad> morning"},
      {{400, 12345, 401}, "Good morning"},
      {{403}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanaryManager::detokenize(tokenizer, c.tokens), c.text) << c.text;
}

TEST(CanaryTokenStreams, ArgmaxTakesTheFirstLargestAndNeverNaN) {
  namespace ml = platform::ml;
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const double lowest = std::numeric_limits<float>::lowest();
  // In each case the first of equal maxima wins, NaN is never chosen, all-NaN gives 0, and
  // +infinity beats every finite value.
  const struct {
    const char* name;
    std::vector<double> values;
    std::int64_t expected;
  } cases[] = {
      {"tie", {0, 3, 1, 3}, 1},
      {"NaN skipped", {nan, 1, nan, 2, nan}, 3},
      {"all NaN", {nan, nan, nan}, 0},
      {"all at the lowest float", {lowest, lowest}, 0},
      {"minus infinity", {-inf, -inf, -1}, 2},
      {"plus infinity", {1, inf, 2}, 1},
  };
  for (const auto& c : cases) {
    // The answers must be the same in float32, float16 and float64.
    for (auto type : {ml::DataType::float32, ml::DataType::float16, ml::DataType::float64}) {
      const auto array = ml::MultiArray::fromValues({1, 1, static_cast<std::int64_t>(c.values.size())}, type, c.values);
      EXPECT_EQ(CanaryManager::argmax(array), c.expected) << c.name;
    }
  }
  // Integer logits work too: the tie between the two 9s goes to index 1.
  EXPECT_EQ(CanaryManager::argmax(ml::MultiArray::fromValues({3}, ml::DataType::int32, {4, 9, 9})), 1);

  // Padding between rows is not part of the logits.
  const ml::MultiArray storage({2, 4}, ml::DataType::float32);
  storage.setFloatValues(std::vector<float>{0, 1, 2, 50, 3, 0, 1, 60});
  EXPECT_EQ(CanaryManager::argmax(ml::MultiArray::view(storage, 0, {2, 3}, {4, 1})), 3);
}

}  // namespace
