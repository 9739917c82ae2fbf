/*
 * Runs PocketTtsSession end to end against the scripted model pack of the PocketTtsSynthesisTest
 * fixture. Each test enqueues texts, ends the stream with finish or cancel, reads the frames queue
 * back, and checks frame and utterance indices, decoded codes, conditioning calls and step counts.
 * Sessions are made inside Synthesizer::withModelStore, which the set-up test shows is required.
 * Cases cover voices with a cache snapshot on both cache layouts, a cloned voice conditioned once,
 * seeded noise, cancelling while a model step is held, a reader dropping the stream, a failing
 * step, a misconfigured session, and set-up errors thrown before any session exists.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesisFixture.h"
#include "tests/support/ErrorText.h"

#include <latch>
#include <thread>

namespace tessaro::test {
namespace pocket_tts_session_tests {

using tolvane::test::errorText;

// The two sentences start with different letters, so the scripted pack gives them different first
// tokens and the eosStep scripts below can tell the texts apart.
const std::string firstSentence = "Alpha beta gamma delta epsilon.";
const std::string secondSentence = "Zulu yankee xray whiskey victor.";
// These are the first tokens the scripted pack gives for text starting with 'A' and 'Z'. The
// eosStep lambdas and the expected codes key on them.
const int alpha = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('A');
const int zulu = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('Z');

class PocketTtsSessionTest : public PocketTtsSynthesisTest {
protected:
  // Uses the store's "alba" voice with seed 1 by default, so repeated runs draw the same noise.
  std::shared_ptr<PocketTtsSession> makeSession(std::optional<uint64_t> seed = 1) {
    return makeSession(*store->voiceData("alba"), seed);
  }
  std::shared_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voice, std::optional<uint64_t> seed = 1) {
    // makeSession only works inside withModelStore. The set-up test shows that outside it, it
    // throws "requires a model store context".
    return Synthesizer::withModelStore(*store, [&] { return Synthesizer::makeSession(voice, 0.7f, seed); });
  }
  // A voice cloned from audio: no cache snapshot, `frames` prompt frames.
  static PocketTtsVoiceData clonedVoice(int frames) {
    PocketTtsVoiceData voice;
    voice.promptLength = frames;
    voice.audioPrompt.assign(std::size_t(frames * 1024), 0.0f);
    // Marks the first value of prompt frame k as -10 - k. With frames = 3 the conditioning rows
    // then start with -10, -11 and -12, which the tests check.
    for (int k = 0; k < frames; ++k) voice.audioPrompt[std::size_t(k * 1024)] = -10.0f - float(k);
    return voice;
  }
};

TEST_F(PocketTtsSessionTest, TextsEnqueuedOneAfterAnotherAreOneStreamOnBothCacheLayouts) {
  // The same scenario runs once per KV cache layout. load builds a new pack each pass, and the
  // pack is released at the end of the pass.
  for (const bool split : {false, true}) {
    // EOS comes at step 10 for the text whose first token is alpha and at step 6 for the other
    // text, giving 13 and 9 frames.
    load({.splitKV = split, .eosStep = [](int first, int) { return first == alpha ? 10 : 6; }});
    auto session = makeSession();
    EXPECT_EQ(pack->condScript().predictionCount(), 0) << "a voice snapshot needs no conditioning";
    session->enqueue(firstSentence);
    session->enqueue(" \n\t ");  // nothing to say: no frames, no utterance
    session->enqueue(secondSentence);
    session->finish();
    // Text enqueued after finish is ignored: the frame count below has no third utterance.
    session->enqueue("Dropped after finish.");
    const auto frames = readAll(session->frames);
    // 10 + 3 = 13 frames for the first text and 6 + 3 = 9 for the second.
    ASSERT_EQ(frames.size(), 13u + 9u) << "end of speech at e with f = 1 gives e + 3 frames";
    std::vector<float> samples;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const bool first = k < 13;
      // frameIndex restarts at 0 for each utterance, so frame 13 is index 0 of utterance 1. Each
      // sentence fits one chunk, so chunkIndex is always 0 of 1.
      EXPECT_EQ(frames[k].frameIndex, int64_t(first ? k : k - 13));
      EXPECT_EQ(frames[k].chunkIndex, 0);
      EXPECT_EQ(frames[k].chunkCount, 1);
      EXPECT_EQ(frames[k].utteranceIndex, first ? 0 : 1);
      samples.insert(samples.end(), frames[k].samples.begin(), frames[k].samples.end());
    }
    // The codes carry the decoder's frame count: a reset between texts changes them.
    EXPECT_EQ(codesOf(samples), expected({alpha, zulu}, {13, 9}));

    // Each text starts from a copy of the voice's cache, its text in one batch.
    const auto conds = pack->condCalls();
    ASSERT_EQ(conds.size(), 2u);
    for (const auto& call : conds) {
      EXPECT_TRUE(call.batched);
      // Both texts condition from position 4, the voice's position, never from where the previous
      // text ended.
      EXPECT_EQ(call.positionBefore, 4);
    }
    // 13 decoded steps plus the EOS step give 14; 9 plus 1 give 10.
    EXPECT_EQ(pack->stepCalls().size(), 14u + 10u) << "the step that ends a text is run, not decoded";
    EXPECT_TRUE(logged(platform::LogLevel::info, "Session enqueued 'Alpha beta gamma delta epsilon.', 1 chunk(s)"));
    EXPECT_TRUE(logged(platform::LogLevel::info, "Session chunk 0 EOS at step 10"));
    EXPECT_TRUE(logged(platform::LogLevel::info, "Session voice prefill at position 4"));
    // Releases this layout's pack before the next pass loads another.
    pack.reset();
  }
}

TEST_F(PocketTtsSessionTest, AClonedVoiceIsConditionedOnceForTheWholeSession) {
  load({.copyCaches = false});
  // A cloned voice is conditioned when the session is made: one call exists before any text is
  // enqueued.
  auto session = makeSession(clonedVoice(3));
  auto conds = pack->condCalls();
  ASSERT_EQ(conds.size(), 1u);
  EXPECT_TRUE(conds[0].batched);
  EXPECT_EQ(conds[0].rows, 4) << "the BOS-before-voice token, then the three prompt frames";
  // One BOS-before-voice row, then the -10, -11 and -12 markers set by clonedVoice(3).
  EXPECT_EQ(conds[0].firstValues, (std::vector<float>{Pack::bosBeforeVoiceMarker, -10, -11, -12}));
  session->enqueue(firstSentence);
  session->enqueue(secondSentence);
  session->finish();
  readAll(session->frames);
  conds = pack->condCalls();
  // Three calls: the voice once, then one per text.
  ASSERT_EQ(conds.size(), 3u);
  EXPECT_EQ(conds[1].positionBefore, 4);
  // 1 BOS row + 3 prompt frames = position 4 for each text.
  EXPECT_EQ(conds[2].positionBefore, 4) << "the second text does not see the first one's cache";
}

TEST_F(PocketTtsSessionTest, FinishOnAnEmptyQueueEndsTheFramesAtOnce) {
  load({.copyCaches = false});
  auto session = makeSession();
  session->finish();
  // The stream ends without blocking, and no FlowLM step ever runs.
  EXPECT_EQ(session->frames.next(), std::nullopt);
  EXPECT_EQ(pack->flowlmScript().predictionCount(), 0);
}

TEST_F(PocketTtsSessionTest, TheSameSeedGivesTheSameAudio) {
  load({.copyCaches = false});
  // Gathers every latent_init noise vector passed to the flow decoder while one text is spoken.
  // Earlier records are cleared so only this session's calls are counted.
  const auto samplesOf = [&](std::optional<uint64_t> seed) {
    auto session = makeSession(seed);
    session->enqueue(firstSentence);
    session->finish();
    pack->flowScript().clearRecords();
    readAll(session->frames);
    std::vector<float> noise;
    for (const auto& call : pack->flowScript().calls()) {
      const auto values = call.inputs.multiArray("latent_init")->floatValues();
      noise.insert(noise.end(), values.begin(), values.end());
    }
    return noise;
  };
  const auto first = samplesOf(7);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(samplesOf(7), first);
  EXPECT_NE(samplesOf(8), first);
  // Two unseeded sessions draw different noise from each other.
  EXPECT_NE(samplesOf(std::nullopt), samplesOf(std::nullopt));
}

// Blocks the third FlowLM step until released.
struct ThirdStepGate {
  // inThirdStep opens once the third step has begun. release holds that step until the test counts
  // it down.
  std::latch inThirdStep{1};
  std::latch release{1};
  std::function<void(int64_t)> hook() {
    return [this](int64_t call) {
      // Only the call numbered 3 blocks; every other step passes straight through.
      if (call == 3) {
        inThirdStep.count_down();
        release.wait();
      }
    };
  }
};

TEST_F(PocketTtsSessionTest, CancelReturnsAfterTheModelCallInProgressAndDropsQueuedTexts) {
  ThirdStepGate gate;
  // EOS is put at step 1000 so speech never ends on its own. The only stop is the cancel, while
  // the gate holds step 3.
  load({.eosStep = [](int, int) { return 1000; }, .onStep = gate.hook()});
  auto session = makeSession();
  session->enqueue(firstSentence);
  session->enqueue(secondSentence);
  // Waits until the generation thread is inside the third step, so cancel meets a model call in
  // progress.
  gate.inThirdStep.wait();
  // Whether the stop lands before or after the blocked step returns, cancel
  // returns only once the loop has ended: nothing runs after it.
  int64_t stepsWhenCancelReturned = -1;
  int64_t decodedWhenCancelReturned = -1;
  // cancel runs on its own thread because it returns only after the loop ends. The loop stays held
  // in step 3 until release is counted down below, so calling cancel on this thread first would
  // wait forever.
  std::thread canceller([&] {
    session->cancel();
    stepsWhenCancelReturned = pack->flowlmScript().predictionCount();
    decodedWhenCancelReturned = pack->mimiScript().predictionCount();
  });
  gate.release.count_down();
  canceller.join();
  // At least 3, because step 3 was already running. There may be more if the stop lands after it
  // returns.
  EXPECT_GE(stepsWhenCancelReturned, 3);
  EXPECT_EQ(decodedWhenCancelReturned, stepsWhenCancelReturned) << "the step in progress is decoded";
  const auto frames = readAll(session->frames);  // ends without error
  // Each decoded step gave exactly one frame, all of them before the loop ended.
  EXPECT_EQ(int64_t(frames.size()), decodedWhenCancelReturned);
  for (const auto& frame : frames) EXPECT_EQ(frame.utteranceIndex, 0) << "the queued text is dropped";
  session->cancel();  // the loop has ended: returns at once
  session->enqueue(secondSentence);
  // Neither the second cancel nor the enqueue after it ran any model.
  EXPECT_EQ(pack->flowlmScript().predictionCount(), stepsWhenCancelReturned);
  EXPECT_EQ(pack->mimiScript().predictionCount(), decodedWhenCancelReturned);
}

TEST_F(PocketTtsSessionTest, TheReaderGoingAwayCancelsTheSession) {
  // With dropped false the reader cancels its token before the stream goes away. With dropped true
  // the stream is simply destroyed.
  for (const bool dropped : {false, true}) {
    ThirdStepGate gate;
    load({.eosStep = [](int, int) { return 1000; }, .onStep = gate.hook()});
    auto session = makeSession();
    session->enqueue(firstSentence);
    platform::CancellationSource reader;
    {
      // The stream is moved into this scope so it is destroyed at the closing brace, while step 3
      // is still held.
      auto frames = std::move(session->frames);
      // The first frame arrives, so generation has started.
      EXPECT_TRUE(frames.next(reader.token()));
      gate.inThirdStep.wait();
      if (!dropped) {
        reader.cancel();
        EXPECT_EQ(frames.next(reader.token()), std::nullopt);
      }
    }
    // Releases step 3 only after the stream is gone, so the session sees the reader gone before it
    // could start step 4.
    gate.release.count_down();
    session.reset();  // joins the generation thread
    // Exactly 3 in both cases: nothing runs after the step in progress.
    EXPECT_EQ(pack->flowlmScript().predictionCount(), 3) << (dropped ? "dropped" : "cancelled");
    pack.reset();
  }
}

TEST_F(PocketTtsSessionTest, AFailingChunkEndsTheFramesWithItsErrorAndLaterTextsAreNotSpoken) {
  // The fourth step throws. EOS at 1000 keeps the text from ending first.
  load({.copyCaches = false, .eosStep = [](int, int) { return 1000; }, .failOnStep = 4});
  auto session = makeSession();
  session->enqueue(firstSentence);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(session->frames.next());
  // The fourth next rethrows the step's MLError. After that the stream is ended.
  EXPECT_THROW(session->frames.next(), platform::ml::MLError);
  EXPECT_EQ(session->frames.next(), std::nullopt);
  session->enqueue(secondSentence);
  session->finish();
  session->cancel();
  // The failing call still counts, giving 4. Texts enqueued after the failure run no step.
  EXPECT_EQ(pack->flowlmScript().predictionCount(), 4);
}

TEST_F(PocketTtsSessionTest, ASessionWithoutItsModelsEndsTheFramesWithTheMisconfigurationError) {
  load();
  // The KV path is built by hand with no step model, so the session is configured without its IO
  // models.
  Synthesizer::KVPath path{.constants = store->constants(),
                           .condModel = store->condStep(),
                           .condPrefillModel = store->condStep(),
                           .useCondPrefill = false,
                           .stepModel = {},  // missing
                           .flowModel = store->flowDecoder(),
                           .mimiModel = store->mimiDecoder(),
                           .condLayerKeys = store->condStepLayerKeys(),
                           .condPrefillLayerKeys = {},
                           .flowlmLayerKeys = store->flowLMStepLayerKeys(),
                           .mimiKeys = store->mimiDecoderKeys(),
                           .mimiState = {},
                           .bosEmb = Synthesizer::createNaNSequence()};
  PocketTtsSession session(PocketTtsSession::Configuration{.path = std::move(path),
                                                           .voiceKVSnapshot = {},
                                                           .temperature = 0.7f,
                                                           .language = PocketTtsLanguage::english,
                                                           .maxTokensPerChunk = 50,
                                                           .rng = SeededRNG(1),
                                                           .stateModels = std::nullopt,
                                                           .stateVoiceData = std::nullopt});
  // Sessions made directly, not through makeSession, must be started by hand before any text is
  // enqueued.
  session.start();
  session.enqueue(firstSentence);
  // The misconfiguration does not throw at construction. It ends the frames, and the first next
  // throws it.
  EXPECT_EQ(errorText([&] { session.frames.next(); }),
            "Processing failed: PocketTTS session misconfigured: IO models missing");
}

TEST_F(PocketTtsSessionTest, SetUpFailuresAreThrownAndNoSessionIsMade) {
  load();
  // The store is constructed but never loaded, so making a session inside its context fails on the
  // missing constants.
  PocketTtsModelStore unloaded(PocketTtsLanguage::english, folder.path(), PocketTtsPrecision::fp16,
                               PocketTtsModelPlacement::gpu);
  auto shortPrompt = clonedVoice(2);
  // Two frames need 2 × 1024 = 2048 values; removing one leaves 2047.
  shortPrompt.audioPrompt.pop_back();
  const PocketTtsVoiceData voice = *store->voiceData("alba");
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { Synthesizer::makeSession(voice); },
       "Processing failed: PocketTtsSynthesizer requires a model store context."},
      {[&] { Synthesizer::withModelStore(unloaded, [&] { return Synthesizer::makeSession(voice); }); },
       "Model PocketTTS constants not loaded not found"},
      {[&] { makeSession(shortPrompt); },
       "Processing failed: voice prompt has 2047 values, expected 2048 for 2 frames"},
  };
  // Each case throws while the session is being made, so the conditioning model never runs.
  for (const auto& [call, message] : cases) EXPECT_EQ(errorText(call), message);
  EXPECT_EQ(pack->condScript().predictionCount(), 0);
}

}  // namespace pocket_tts_session_tests
}  // namespace tessaro::test
