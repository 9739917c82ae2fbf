// Sessions and streaming on the stateful placement: the stateful engine reset
// to the voice's half-precision snapshot for every chunk.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSession.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesisFixture.h"
#include "platform/core/PlatformVersion.h"
#include "tests/support/ErrorText.h"

#include <filesystem>
#include <latch>
#include <thread>

namespace tessaro::test {
namespace pocket_tts_state_session_tests {

using tolvane::test::errorText;

const std::string firstSentence = "Alpha beta gamma delta epsilon.";
const std::string secondSentence = "Zulu yankee xray whiskey victor.";
const int alpha = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('A');
const int zulu = tolvane::test::ScriptedPocketTtsPack::firstTokenOf('Z');

// EOS comes at step 10 for the text whose first token is alpha and at step 6 for the other text,
// giving 13 and 9 frames.
int endsAlphaAtTen(int first, int) { return first == alpha ? 10 : 6; }

class PocketTtsStateSessionTest : public PocketTtsSynthesisTest {
protected:
  // Loads the store for the stateful placement, where steps go through the state models.
  void loadStateful(Pack::Options options = {}) { load(std::move(options), true); }

  // Sessions are made inside withModelStore at temperature 0.7.
  std::shared_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voice, std::optional<uint64_t> seed = 1) {
    return Synthesizer::withModelStore(*store, [&] { return Synthesizer::makeSession(voice, 0.7f, seed); });
  }
  std::shared_ptr<PocketTtsSession> makeSession(std::optional<uint64_t> seed = 1) {
    return makeSession(*store->voiceData("alba"), seed);
  }
  // Speaks the texts in one session and returns its frames.
  std::vector<Synthesizer::AudioFrame> speak(const std::vector<std::string>& texts, std::optional<uint64_t> seed = 1) {
    auto session = makeSession(seed);
    for (const auto& text : texts) session->enqueue(text);
    session->finish();
    return readAll(session->frames);
  }
  // Concatenates the frames' samples in order, for codesOf and for comparing the two paths.
  static std::vector<float> joined(const std::vector<Synthesizer::AudioFrame>& frames) {
    std::vector<float> samples;
    for (const auto& frame : frames) samples.insert(samples.end(), frame.samples.begin(), frame.samples.end());
    return samples;
  }
  // Frame k's prompt starts with -10 - k. With frames = 3 the voice prefill rows then start with
  // -10, -11 and -12.
  static PocketTtsVoiceData clonedVoice(int frames) {
    PocketTtsVoiceData voice;
    voice.promptLength = frames;
    voice.audioPrompt.assign(std::size_t(frames * 1024), 0.0f);
    for (int k = 0; k < frames; ++k) voice.audioPrompt[std::size_t(k * 1024)] = -10.0f - float(k);
    return voice;
  }
};

TEST_F(PocketTtsStateSessionTest, TextsEnqueuedOneAfterAnotherAreOneStreamInEitherStateLayout) {
  for (const bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "padded" : "contiguous");
    // Runs once with contiguous state buffers and once with padded ones.
    loadStateful({.eosStep = endsAlphaAtTen, .paddedState = padded});
    // The blank middle text yields no frames and no utterance index.
    const auto frames = speak({firstSentence, " \n\t ", secondSentence});
    ASSERT_EQ(frames.size(), 13u + 9u) << "end of speech at 10 with f = 1 gives 13 frames";
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const bool first = k < 13;
      EXPECT_EQ(frames[k].frameIndex, int64_t(first ? k : k - 13));
      EXPECT_EQ(frames[k].utteranceIndex, first ? 0 : 1);
    }
    EXPECT_EQ(codesOf(joined(frames)), expected({alpha, zulu}, {13, 9})) << "the Mimi phase goes on across texts";

    // The voice comes from its cache snapshot: no prefill for it. Each text is
    // prefilled onto the reset state at the voice's position, and the step
    // that ends a text runs without being decoded.
    const auto prefills = pack->condCalls();
    ASSERT_EQ(prefills.size(), 2u);
    // Each text is prefilled from position 4, the voice snapshot's position.
    for (const auto& call : prefills) EXPECT_EQ(call.positionBefore, 4);
    // 13 decoded steps plus the EOS step, then 9 plus 1.
    EXPECT_EQ(pack->stepCalls().size(), 14u + 10u);
    // 13 + 9 = 22 Mimi decodes, one per frame.
    EXPECT_EQ(pack->mimiScript().predictionCount(), 22);
    EXPECT_TRUE(logged(platform::LogLevel::info, "Session state voice snapshot ready at position 4"));
    EXPECT_TRUE(logged(platform::LogLevel::info, "Session chunk 0 (state) EOS at step 10"));
    EXPECT_TRUE(logged(platform::LogLevel::info,
                       "State KV prefilled to position " + std::to_string(4 + tokenCount(firstSentence))));
    // Steps go through the state models here, not the FlowLM script.
    EXPECT_EQ(pack->flowlmScript().predictionCount(), 0);
    // Drops this pass's store and pack before the next pass loads new ones.
    store.reset();
    pack.reset();
  }
}

TEST_F(PocketTtsStateSessionTest, BothPathsSpeakTheSameCodesForTheSameTextVoiceAndSeed) {
  load({.eosStep = endsAlphaAtTen});
  // Speaks with seed 5 on the KV cache path first, then on the stateful path below.
  const auto viaCache = speak({firstSentence, secondSentence}, 5);
  std::vector<float> cacheNoise;
  // Gathers the cache path's flow noise before loadStateful replaces the pack.
  for (const auto& call : pack->flowScript().calls()) {
    const auto values = call.inputs.multiArray("latent_init")->floatValues();
    cacheNoise.insert(cacheNoise.end(), values.begin(), values.end());
  }
  loadStateful({.eosStep = endsAlphaAtTen});
  const auto viaState = speak({firstSentence, secondSentence}, 5);

  ASSERT_EQ(viaState.size(), viaCache.size());
  EXPECT_EQ(codesOf(joined(viaState)), codesOf(joined(viaCache)));
  EXPECT_EQ(joined(viaState), joined(viaCache));
  // The first text's noise is drawn alike; the stateful path also draws it for
  // the step that ends speech, so later noise differs by design.
  const auto steps = pack->stepCalls();
  // Each step draws 32 noise values, so 13 steps need at least 13 × 32.
  ASSERT_GE(cacheNoise.size(), 13u * 32);
  for (std::size_t step = 0; step < 13; ++step) {
    // Stateful step k must get the same 32 noise values as cache-path flow call k.
    EXPECT_EQ(steps[step].noise, std::vector<float>(cacheNoise.begin() + long(step * 32),
                                                    cacheNoise.begin() + long(step * 32 + 32)))
        << "step " << step;
  }
}

TEST_F(PocketTtsStateSessionTest, AClonedVoiceBecomesASnapshotAtTheFirstChunkOnly) {
  loadStateful();
  auto session = makeSession(clonedVoice(3));
  // A cloned voice is not prefilled when the session is made; it waits for the first chunk.
  EXPECT_TRUE(pack->condCalls().empty()) << "nothing runs before the first chunk";
  session->enqueue(firstSentence);
  session->enqueue(secondSentence);
  session->finish();
  EXPECT_FALSE(readAll(session->frames).empty());
  const auto prefills = pack->condCalls();
  ASSERT_EQ(prefills.size(), 3u) << "the voice once, then each text";
  // The voice prefill starts from a zero state: the BOS-before-voice row, then the three prompt
  // markers.
  EXPECT_EQ(prefills[0].positionBefore, 0);
  EXPECT_EQ(prefills[0].firstValues, (std::vector<float>{Pack::bosBeforeVoiceMarker, -10, -11, -12}));
  EXPECT_EQ(prefills[1].positionBefore, 4);
  // Both texts start from position 4 = 1 BOS row + 3 prompt frames.
  EXPECT_EQ(prefills[2].positionBefore, 4) << "the second text does not see the first one's state";
  EXPECT_TRUE(logged(platform::LogLevel::info, "Session state voice snapshot ready at position 4"));
}

TEST_F(PocketTtsStateSessionTest, AVoiceWithoutPromptStartsFromAZeroState) {
  loadStateful();
  // Empty voice data has no prompt and no snapshot, so the only prefill is the text's, from
  // position 0.
  auto session = makeSession(PocketTtsVoiceData{});
  session->enqueue(firstSentence);
  session->finish();
  EXPECT_FALSE(readAll(session->frames).empty());
  const auto prefills = pack->condCalls();
  ASSERT_EQ(prefills.size(), 1u);
  EXPECT_EQ(prefills[0].positionBefore, 0);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Session state voice snapshot ready at position 0"));
}

TEST_F(PocketTtsStateSessionTest, VoiceProblemsEndTheFramesWithTheirErrors) {
  loadStateful();
  PocketTtsVoiceData twoLayers = *store->voiceData("alba");
  // Cuts the voice snapshot to 2 layers, while the loaded model has 6.
  twoLayers.cacheSnapshot->layers.resize(2);
  auto shortPrompt = clonedVoice(2);
  shortPrompt.audioPrompt.pop_back();
  const std::vector<std::pair<PocketTtsVoiceData, std::string>> cases{
      {twoLayers, "Processing failed: voice snapshot layer count 2 != model layer count 6"},
      {shortPrompt, "Processing failed: voice prompt has 2047 values, expected 2048 for 2 frames"},
  };
  for (const auto& [voice, message] : cases) {
    auto session = makeSession(voice);  // made: the voice is read at the first chunk
    session->enqueue(firstSentence);
    session->enqueue(secondSentence);
    EXPECT_EQ(errorText([&] { session->frames.next(); }), message);
    // After the error the stream is ended, and the second text is never spoken.
    EXPECT_EQ(session->frames.next(), std::nullopt);
  }
  // Neither voice got as far as a step call.
  EXPECT_EQ(pack->stepCalls().size(), 0u);

  // A cloned voice needs the BOS-before-voice vector.
  std::filesystem::remove(languageRoot() / "constants_bin" / "bos_before_voice.bin");
  store = std::make_unique<PocketTtsModelStore>(PocketTtsLanguage::english, folder.path(), PocketTtsPrecision::fp16,
                                                PocketTtsModelPlacement::aneState);
  store->loadIfNeeded();
  ASSERT_FALSE(store->constants()->bosBeforeVoice.has_value());
  auto session = makeSession(clonedVoice(2));
  session->enqueue(firstSentence);
  EXPECT_EQ(errorText([&] { session->frames.next(); }),
            "Processing failed: PocketTTS cloned-voice prefill requires bos_before_voice constant. Re-download the "
            "language pack.");
}

TEST_F(PocketTtsStateSessionTest, SessionsWithoutTheirModelsOrVoiceEndTheFramesWithTheirErrors) {
  loadStateful();
  // Builds a session by hand with the given state models and voice data. None of the KV path's
  // FlowLM models are set.
  const auto configured = [&](std::optional<PocketTtsStateModels> models, std::optional<PocketTtsVoiceData> voice) {
    Synthesizer::KVPath path{.constants = store->constants(),
                             .condModel = {},
                             .condPrefillModel = {},
                             .useCondPrefill = false,
                             .stepModel = {},
                             .flowModel = {},
                             .mimiModel = store->mimiDecoder(),
                             .condLayerKeys = {},
                             .condPrefillLayerKeys = std::nullopt,
                             .flowlmLayerKeys = {},
                             .mimiKeys = store->mimiDecoderKeys(),
                             .mimiState = {},
                             .bosEmb = Synthesizer::createBosEmbedding(store->constants()->bosEmbedding)};
    return std::make_unique<PocketTtsSession>(PocketTtsSession::Configuration{.path = std::move(path),
                                                                              .voiceKVSnapshot = std::nullopt,
                                                                              .temperature = 0.7f,
                                                                              .language = PocketTtsLanguage::english,
                                                                              .maxTokensPerChunk = 50,
                                                                              .rng = SeededRNG(1),
                                                                              .stateModels = std::move(models),
                                                                              .stateVoiceData = std::move(voice)});
  };
  // The cases are built in a lambda because pairs holding unique_ptr cannot be copied out of an
  // initializer list.
  const std::vector<std::pair<std::unique_ptr<PocketTtsSession>, std::string>> cases = [&] {
    std::vector<std::pair<std::unique_ptr<PocketTtsSession>, std::string>> list;
    list.emplace_back(configured(PocketTtsStateModels{}, *store->voiceData("alba")),
                      "Processing failed: PocketTTS state session missing multifunction models");
    list.emplace_back(configured(store->stateModels(), std::nullopt),
                      "Processing failed: PocketTTS state session missing voice data");
    return list;
  }();
  for (const auto& [session, message] : cases) {
    // Sessions built directly must be started before texts are enqueued. Each error appears only
    // at the first next.
    session->start();
    session->enqueue(firstSentence);
    EXPECT_EQ(errorText([&] { session->frames.next(); }), message);
  }
}

TEST_F(PocketTtsStateSessionTest, SetUpFailuresAreThrownBeforeAnySessionIsMade) {
  load();  // a key/value-cache store: no state models
  const PocketTtsVoiceData voice = *store->voiceData("alba");
  // Called on its own, outside any store context, this fails with the missing-context error.
  const auto stateSession = [&] { return Synthesizer::makeStateSession(voice, 0.7f, 1, PocketTtsLanguage::english, 50); };
  EXPECT_EQ(errorText(stateSession), "Processing failed: PocketTtsSynthesizer requires a model store context.");
  EXPECT_EQ(errorText([&] { Synthesizer::withModelStore(*store, stateSession); }),
            "Model PocketTTS state models not loaded not found");

  // A runtime without model state: refused when the session is made, and by
  // a session made before, at its first chunk.
  loadStateful();
  auto session = makeSession(voice);
  // Pretends the runtime has no stateful models. The session made above learns of it only at its
  // first chunk.
  platform::overridePlatformVersion(platform::PlatformVersion{.majorVersion = std::nullopt, .hasStatefulModels = false});
  const std::string refused = "Processing failed: PocketTTS `.aneState` placement requires a machine-learning runtime "
                              "with model state and multifunction models";
  // The refusal at creation ends with a period; the same refusal at the first chunk does not.
  EXPECT_EQ(errorText([&] { Synthesizer::withModelStore(*store, stateSession); }), refused + ".");
  session->enqueue(firstSentence);
  EXPECT_EQ(errorText([&] { session->frames.next(); }), refused);
  // Clears the override so later tests see the real platform version.
  platform::overridePlatformVersion(std::nullopt);
  EXPECT_EQ(pack->stepCalls().size(), 0u);
}

TEST_F(PocketTtsStateSessionTest, StreamingOnTheStatefulPlacementReadsASessionsFrames) {
  loadStateful({.eosStep = endsAlphaAtTen});
  // The two sentences in one text give two chunks but a single utterance.
  const std::string text = firstSentence + " " + secondSentence;
  auto frames =
      Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(text, "alba", 0.7f, 3); });
  const auto read = readAll(frames);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.front().chunkCount, 2) << "the two sentences exceed one chunk's 50 tokens";
  for (const auto& frame : read) EXPECT_EQ(frame.utteranceIndex, 0) << "the whole text is one item";
  EXPECT_EQ(read.size(), 13u + 9u);
  EXPECT_EQ(codesOf(joined(read)), expected({alpha, zulu}, {13, 9}));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Session enqueued '" + text + "', 2 chunk(s)"));

  // Whole-text synthesis reads the same stream.
  const auto whole = Synthesizer::withModelStore(
      *store, [&] { return Synthesizer::synthesize(text, "alba", 0.7f, 3, false); });
  // Whole-text synthesis yields exactly the samples of the stream.
  EXPECT_EQ(whole.samples, joined(read));
}

TEST_F(PocketTtsStateSessionTest, TheReaderGoingAwayCancelsTheStreamsSessionAfterTheCallInProgress) {
  std::latch inThirdStep{1};
  std::latch release{1};
  // The third step call blocks until the test releases it.
  loadStateful({.eosStep = [](int, int) { return 1000; }, .onStep = [&](int64_t call) {
                  if (call == 3) {
                    inThirdStep.count_down();
                    release.wait();
                  }
                }});
  platform::CancellationSource reader;
  {
    auto frames =
        Synthesizer::withModelStore(*store, [&] { return Synthesizer::synthesizeStreaming(firstSentence, "alba"); });
    EXPECT_TRUE(frames.next(reader.token()));
    inThirdStep.wait();
    reader.cancel();  // the reader goes away while the third call runs
    EXPECT_EQ(frames.next(reader.token()), std::nullopt);
    // The stream is dropped at the closing brace, after step 3 is released. Dropping it waits for
    // the session's thread.
    release.count_down();
  }  // dropping the stream waits for the session's thread
  // Only the three calls begun before the reader left were run.
  EXPECT_EQ(pack->stepCalls().size(), 3u);
  EXPECT_EQ(pack->mimiScript().predictionCount(), 3) << "the step in progress is decoded, nothing after it";
}

TEST_F(PocketTtsStateSessionTest, AFailingGenerateEndsTheFramesWithItsError) {
  // The fourth generate throws. EOS at 1000 keeps the text from ending first.
  loadStateful({.eosStep = [](int, int) { return 1000; }, .failOnStep = 4});
  auto session = makeSession();
  session->enqueue(firstSentence);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(session->frames.next());
  // The fourth next throws an error carrying the scripted failure message.
  EXPECT_NE(errorText([&] { session->frames.next(); }).find("scripted generate failure"), std::string::npos);
  session->enqueue(secondSentence);
  session->finish();
  session->cancel();
  EXPECT_EQ(pack->stepCalls().size(), 3u) << "the failing call records nothing, and no later text is spoken";
}

}  // namespace pocket_tts_state_session_tests
}  // namespace tessaro::test
