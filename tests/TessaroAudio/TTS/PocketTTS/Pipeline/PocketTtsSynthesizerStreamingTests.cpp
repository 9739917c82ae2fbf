/*
 * Drives synthesizeStreaming end to end against the scripted PocketTTS pack set up by
 * PocketTtsSynthesisTest. The fixture's load options script when end of speech fires, whether
 * caches are split or copied, and where a step fails or blocks. A text is chunked, each chunk is
 * prefilled from the voice, and then it is stepped and decoded frame by frame into a stream that
 * readAll drains. The tests check frame and chunk indices, codes embedded in the audio, logged
 * messages and the recorded model calls. They cover end-of-speech timing, a full key/value cache,
 * seeded noise, set-up errors, a mid-stream error and cancellation.
 */
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesisFixture.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/ml/MLError.h"
#include "tests/support/ErrorText.h"

#include <latch>
#include <thread>

namespace tessaro::test {
namespace {

using tolvane::test::errorText;

// The two sentences start with different letters, so the first token of each chunk, alpha or zulu,
// identifies which chunk a frame came from.
const std::string firstSentence = "Alpha beta gamma delta epsilon.";
const std::string secondSentence = "Zulu yankee xray whiskey victor.";
const std::string twoSentences = firstSentence + " " + secondSentence;
const int alpha = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('A');
const int zulu = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('Z');

class PocketTtsStreamingTest : public PocketTtsSynthesisTest {};

TEST_F(PocketTtsStreamingTest, ATextBecomesItsChunksFramesInOrderOnBothCacheLayouts) {
  // The same expectations must hold whether the scripted model keeps keys and values in one cache
  // or in split caches.
  for (const bool split : {false, true}) {
    // End of speech fires at step 10 for the first chunk and at step 6 for the second, giving 13
    // and 9 frames.
    load({.splitKV = split, .eosStep = [](int first, int) { return first == alpha ? 10 : 6; }});
    // A budget of 30 tokens separates the two sentences into two chunks.
    ASSERT_EQ(Synthesizer::chunkTextWithMetadata(twoSentences, store->constants()->tokenizer, 30).size(), 2u);
    auto stream = Synthesizer::withModelStore(*store, [&] {
      return Synthesizer::synthesizeStreaming(twoSentences, "alba", 0.7f, 42, 30);
    });
    const auto frames = readAll(stream);
    ASSERT_EQ(frames.size(), 13u + 9u) << "end of speech at e with f = 1 gives e + 3 frames";
    std::vector<float> samples;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const bool first = k < 13;
      // Frame indices restart at zero in each chunk.
      EXPECT_EQ(frames[k].frameIndex, int64_t(first ? k : k - 13));
      EXPECT_EQ(frames[k].chunkIndex, first ? 0 : 1);
      EXPECT_EQ(frames[k].chunkCount, 2);
      EXPECT_FALSE(frames[k].utteranceIndex);
      EXPECT_EQ(frames[k].samples.size(), 1920u);
      samples.insert(samples.end(), frames[k].samples.begin(), frames[k].samples.end());
    }
    EXPECT_EQ(codesOf(samples), expected({alpha, zulu}, {13, 9}));

    // Every chunk is prefilled afresh from the voice, in one batch.
    const auto conds = pack->condCalls();
    ASSERT_EQ(conds.size(), 2u);
    for (const auto& call : conds) {
      EXPECT_TRUE(call.batched);
      // Each chunk's conditioning starts at position 4, just after the voice, rather than where
      // the previous chunk left the cache.
      EXPECT_EQ(call.positionBefore, 4);
    }
    const auto steps = pack->stepCalls();
    ASSERT_EQ(steps.size(), 14u + 10u) << "the step that ends a chunk is run, not decoded";
    // The first step lands just past the conditioning rows appended after the voice.
    EXPECT_EQ(steps[0].position, 4 + conds[0].rows);
    EXPECT_EQ(steps[0].hadBosEmbedding, !split);
    EXPECT_TRUE(logged(platform::LogLevel::info, "Stream chunk 1 EOS at step 10"));
    EXPECT_TRUE(logged(platform::LogLevel::info, "Stream chunk 2/2: 'Zulu yankee xray whiskey victor.'"));
  }
}

// The scripted logit is exactly −4.0 before eosStep and higher from it on, so only a strict excess
// over −4.0 ends speech.
TEST_F(PocketTtsStreamingTest, EndOfSpeechNeedsALogitAboveMinusFourAndRunsOnByTheChunksFrames) {
  struct Case {
    std::string text;
    int eosStep;  // the step whose logit first exceeds −4.0; the one before is −4.0 exactly
    int frames;
  };
  const std::vector<Case> cases = {
      {firstSentence, 10, 13},   // long text: 1 frame after the end, then 2
      {firstSentence, 0, 3},
      {firstSentence, 1, 4},     // step 0 at exactly −4.0 is not the end
      {"Hi there.", 4, 9},       // short text: 3 frames after the end, then 2
      {"", 2, 7},                // the empty text is one padded chunk
      {firstSentence, 1000, 87}, // never: the budget, (5 words + 2) × 12.5
  };
  for (const auto& c : cases) {
    pack.reset();
    // Each case resets the pack so that call records and scripts from the previous case do not
    // carry over.
    load({.copyCaches = false, .eosStep = [&](int, int) { return c.eosStep; }});
    auto stream = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(c.text, "alba", 0.7f, 1); });
    EXPECT_EQ(readAll(stream).size(), std::size_t(c.frames)) << "'" << c.text << "' eos " << c.eosStep;
  }
}

// The voice fills 512 − t1 positions, so prefilling the first chunk's t1 tokens fills the cache
// before any step, and that chunk yields no frames. The second chunk is shorter by t1 − t2 tokens,
// so it has room for exactly that many steps, each giving one frame.
TEST_F(PocketTtsStreamingTest, AChunkStopsWhereTheCacheIsFullAndTheNextFollows) {
  load({.copyCaches = false});
  const std::string longer = "Alpha beta gamma delta epsilon omega.";
  const int t1 = tokenCount(longer);
  const int t2 = tokenCount(secondSentence);
  ASSERT_GT(t1, t2);
  ASSERT_EQ(Synthesizer::chunkTextWithMetadata(longer + " " + secondSentence, store->constants()->tokenizer, t1).size(), 2u);
  pack->writeVoice(languageRoot(), "full", 512 - t1);
  auto stream = Synthesizer::withModelStore(*store, [&] {
    return Synthesizer::synthesizeStreaming(longer + " " + secondSentence, "full", 0.7f, 1, t1);
  });
  const auto frames = readAll(stream);
  ASSERT_EQ(frames.size(), std::size_t(t1 - t2));
  EXPECT_EQ(frames[0].chunkIndex, 1);
  EXPECT_EQ(frames[0].chunkCount, 2);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Stream chunk 1 stopped at step 0: the key/value cache is full (512 positions)"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Stream chunk 2 stopped at step " + std::to_string(t1 - t2)));
  // No step ever runs at or past the last cache position.
  for (const auto& step : pack->stepCalls()) EXPECT_LT(step.position, 512);
}

// Noise is read from the latent_init input of every flow call.
TEST_F(PocketTtsStreamingTest, TheSameSeedDrawsTheSameNoiseAndNoSeedAFreshOne) {
  load({.copyCaches = false});
  const auto noiseOf = [&](std::optional<uint64_t> seed) {
    pack->flowScript().clearRecords();
    auto stream = Synthesizer::withModelStore(*store, [&] {
      return Synthesizer::synthesizeStreaming(twoSentences, "alba", 0.7f, seed, 30);
    });
    readAll(stream);
    std::vector<float> noise;
    for (const auto& call : pack->flowScript().calls()) {
      const auto values = call.inputs.multiArray("latent_init")->floatValues();
      noise.insert(noise.end(), values.begin(), values.end());
    }
    return noise;
  };
  const auto first = noiseOf(42);
  // Each flow call draws 32 values. Under the default end of speech, each chunk makes its token
  // count plus 3 flow calls.
  EXPECT_EQ(first.size(), std::size_t(32 * (tokenCount(firstSentence) + 3 + tokenCount(secondSentence) + 3)));
  EXPECT_EQ(noiseOf(42), first);
  EXPECT_NE(noiseOf(43), first);
  // Unseeded runs draw fresh noise each time, so two of them differ.
  EXPECT_NE(noiseOf(std::nullopt), noiseOf(std::nullopt));
}

// Without a bound store, every entry point fails. With an unloaded store, the message names what
// the call needs: constants for voice data, and the repository for a voice name.
TEST_F(PocketTtsStreamingTest, SetUpFailuresAreThrownBeforeAnyStreamExists) {
  load();
  PocketTtsModelStore unloaded(PocketTtsLanguage::english, folder.path(), PocketTtsPrecision::fp16,
                               PocketTtsModelPlacement::gpu);
  const PocketTtsVoiceData voice = *store->voiceData("alba");
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { Synthesizer::synthesizeStreaming("Hi.", "alba"); },
       "Processing failed: PocketTtsSynthesizer requires a model store context."},
      {[&] { Synthesizer::synthesizeStreaming("Hi.", voice); },
       "Processing failed: PocketTtsSynthesizer requires a model store context."},
      {[&] { Synthesizer::withModelStore(unloaded, [&] { return Synthesizer::synthesizeStreaming("Hi.", voice); }); },
       "Model PocketTTS constants not loaded not found"},
      {[&] { Synthesizer::withModelStore(unloaded, [&] { return Synthesizer::synthesizeStreaming("Hi.", "alba"); }); },
       "Model PocketTTS repository not loaded not found"},
  };
  for (const auto& [call, message] : cases) EXPECT_EQ(errorText(call), message);

  // An initial-state file that cannot be read.
  std::filesystem::remove(languageRoot() / "constants_bin" / "mimi_init_state" / "conv0_prev.bin");
  std::filesystem::create_directories(languageRoot() / "constants_bin" / "mimi_init_state" / "conv0_prev.bin");
  EXPECT_NE(errorText([&] { Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming("Hi.", voice); }); }),
            "(no error)");
  EXPECT_EQ(pack->condScript().predictionCount(), 0);
  EXPECT_EQ(pack->flowlmScript().predictionCount(), 0);
}

TEST_F(PocketTtsStreamingTest, AGenerationErrorEndsTheStreamAfterTheFramesBeforeIt) {
  // End of speech never fires, so only the scripted failure stops the chunk.
  load({.copyCaches = false, .eosStep = [](int, int) { return 1000; }, .failOnStep = 4});
  auto stream = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(firstSentence, "alba", 0.7f, 1); });
  // Frames decoded before the failing step are still delivered. The error is then thrown once, and
  // after that the stream reports its end.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(stream.next());
  EXPECT_THROW(stream.next(), platform::ml::MLError);
  EXPECT_EQ(stream.next(), std::nullopt);
}

// The third step blocks until the reader is cancelled, so the cancellation arrives while a model
// call is in progress.
TEST_F(PocketTtsStreamingTest, CancellingTheReaderStopsGenerationAfterTheModelCallInProgress) {
  std::latch inThirdStep(1);
  std::latch release(1);
  load({.eosStep = [](int, int) { return 1000; },
        .onStep = [&](int64_t call) {
          if (call == 3) {
            inThirdStep.count_down();
            release.wait();
          }
        }});
  platform::CancellationSource reader;
  {
    auto stream = Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(firstSentence, "alba", 0.7f, 1); });
    EXPECT_TRUE(stream.next(reader.token()));
    inThirdStep.wait();
    // Cancelling from another thread checks that the source works across threads, and join makes
    // sure the cancel has happened before the next read.
    std::thread canceller([&] { reader.cancel(); });
    canceller.join();
    EXPECT_EQ(stream.next(reader.token()), std::nullopt);  // cancellation is not an error
    // Unblocking the step lets the generation thread finish its current call and then see the
    // cancellation.
    release.count_down();
  }  // dropping the stream waits for the generation thread
  EXPECT_EQ(pack->flowlmScript().predictionCount(), 3);
  EXPECT_EQ(pack->mimiScript().predictionCount(), 3) << "the step in progress is decoded, nothing after it";
}

}  // namespace
}  // namespace tessaro::test
