// The multilingual recognizer's state and settings on scripted models: a new
// recognizer's values, the prompt id of a language, seeding the decoder with
// a language tag (and its skips and failures), resets that reseed, stream
// state rebuilt for the loaded set, and cleanup leaving the recognizer not
// initialized.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualRecognizerFixture.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;
namespace ml = platform::ml;
using platform::LogLevel;
using tolvane::test::errorText;

namespace {

using MultilingualManagerTest = MultilingualRecognizerTest;

// Element 0 of the hidden and cell states: the tokens fed and the steps taken.
std::pair<double, double> decoderProgress(const StreamingNemotronMultilingualAsrManager& recognizer) {
  // The stream state is read through the optional from streamState() without a check, so this
  // helper is only called on recognizers whose stream has been built by a load.
  const auto stream = recognizer.streamState();
  return {stream->hState.value(0), stream->cState.value(0)};
}

// Prompt id 101 is what a recognizer reports before any language has been chosen, and the five
// counters and three timers are each checked through a single sum against zero.
TEST_F(MultilingualManagerTest, ANewRecognizerHasTheDefaultsAndIsNotInitialized) {
  auto& recognizer = make();
  EXPECT_EQ(recognizer.promptId(), 101);
  EXPECT_EQ(recognizer.currentPromptIdValue(), 101);
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);
  EXPECT_FALSE(recognizer.forcedPrefixEnabled());
  EXPECT_EQ(recognizer.jointNoEncProjBatchedK(), 8);
  EXPECT_EQ(recognizer.lastDecodeStats(), (StreamingNemotronMultilingualAsrManager::DecodeStats{0, std::nullopt, 0}));
  EXPECT_EQ(recognizer.config(), NemotronMultilingualStreamingConfig());
  EXPECT_EQ(recognizer.mlConfiguration().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(recognizer.mlConfiguration().allowLowPrecisionAccumulationOnGPU);
  EXPECT_FALSE(recognizer.appendTerminalPunctuation());
  EXPECT_EQ(recognizer.chunkCount() + recognizer.vadSkipCount() + recognizer.specWindowsTotal() +
                recognizer.detectedBlankSpanCount() + recognizer.blankRescueCount(),
            0);
  EXPECT_EQ(recognizer.prepNanos() + recognizer.encNanos() + recognizer.decNanos(), 0u);
  EXPECT_FALSE(recognizer.streamState().has_value());
  // Until models are loaded, requireReadyForAudio throws with exactly this text.
  EXPECT_EQ(errorText([&] { recognizer.requireReadyForAudio(); }),
            "AsrManager not initialized. Call initialize() first.");
}

// Without loaded models, both "auto" and "fr" keep prompt id 101. No "Forced prefix: " line is
// logged even with the prefix switched on, because there is no stream to seed.
TEST_F(MultilingualManagerTest, WithoutModelsTheLanguageSetsThePromptAndSeedsNothing) {
  auto& recognizer = make();
  recognizer.setForcedPrefix(true);
  recognizer.setLanguage(std::nullopt);
  EXPECT_TRUE(logged(LogLevel::info, "Prompt id set to 101 for language auto"));
  recognizer.setLanguage("fr");
  EXPECT_TRUE(logged(LogLevel::info, "Prompt id set to 101 for language fr"));
  EXPECT_EQ(loggedStartingWith("Forced prefix: "), 0u);
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);
}

// The decoder predictions made by the warm-up are counted first, so the later check sees only the
// predictions made by seeding.
TEST_F(MultilingualManagerTest, SeedingAdvancesTheDecoderStateAndSetsTheLanguage) {
  auto& recognizer = load();
  const std::int64_t warmupPredictions = set.predictions("decoder");
  recognizer.setLanguage("en");
  EXPECT_EQ(recognizer.promptId(), 3);
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{0, 0}));  // the prefix is off
  recognizer.setForcedPrefix(true);
  EXPECT_TRUE(logged(LogLevel::info, "Forced prefix enabled"));
  // One seed feeds the tag once, giving h[0] = kEnglishTag and c[0] = 1. The tag also becomes the
  // last token and sets the detected language.
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kEnglishTag, 1}));
  EXPECT_EQ(recognizer.streamState()->lastToken, kEnglishTag);
  EXPECT_EQ(recognizer.detectedLanguage(), "en");
  EXPECT_TRUE(logged(LogLevel::info, "Forced prefix: seeded decoder with lang-tag token id 15 for en"));
  // The seeding prediction is the decoder's most recent call; it gets a single token as a [1, 1]
  // array with length 1.
  const auto seeding = set.scripts.at("decoder")->calls().back();
  EXPECT_EQ(seeding.inputs.multiArray("token")->shape(), (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(seeding.inputs.multiArray("token_length")->value(0), 1.0);

  // A new language with the prefix on seeds again, on top; the stream's language stays.
  recognizer.setLanguage("en-US");
  // "en-US" has its own prompt id, 4. Because the prefix is on, its tag is fed on top of the
  // English one: h[0] is the sum of both tags and c[0] is 2. The detected language stays with the
  // first tag the stream saw.
  EXPECT_EQ(recognizer.promptId(), 4);
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kEnglishTag + kUsEnglishTag, 2}));
  EXPECT_EQ(recognizer.detectedLanguage(), "en");
  // Two decoder predictions beyond the warm-up, one for each seed.
  EXPECT_EQ(set.predictions("decoder"), warmupPredictions + 2);

  // Switching off undoes nothing and seeds nothing.
  recognizer.setForcedPrefix(false);
  EXPECT_TRUE(logged(LogLevel::info, "Forced prefix disabled"));
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kEnglishTag + kUsEnglishTag, 2}));
}

TEST_F(MultilingualManagerTest, ALanguageWithoutATagSkipsTheSeed) {
  auto& recognizer = load();
  recognizer.setLanguage("de");  // "<de>" is a vocabulary piece, not a tag
  // "de" still gets a prompt id (6) although it has no tag.
  EXPECT_EQ(recognizer.promptId(), 6);
  recognizer.setForcedPrefix(true);
  EXPECT_TRUE(logged(LogLevel::info, "Forced prefix: no lang-tag token for de; skipping seed"));
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{0, 0}));
  // With the seed skipped, the stream keeps the blank as its last token and no language is
  // detected.
  EXPECT_EQ(recognizer.streamState()->lastToken, kMultilingualBlank);
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);
}

TEST_F(MultilingualManagerTest, ResetClearsTheLanguageAndReseedsWhileThePrefixIsOn) {
  auto& recognizer = load();
  recognizer.setLanguage("fr");
  recognizer.setForcedPrefix(true);
  recognizer.setLanguage("fr");
  // Setting the same language again with the prefix on seeds a second time, so h[0] doubles and
  // c[0] is 2.
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{2 * kFrenchTag, 2}));
  recognizer.reset();
  // reset rebuilds the stream and, with the prefix on, seeds it exactly once. That is why the
  // state shows one French tag and "fr" is detected again, while the prompt id survives the reset.
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kFrenchTag, 1}));
  EXPECT_EQ(recognizer.detectedLanguage(), "fr");
  EXPECT_EQ(recognizer.promptId(), 5);

  recognizer.setForcedPrefix(false);
  recognizer.reset();
  // With the prefix off, reset leaves an unseeded stream and clears the language, but the prompt
  // id is still unchanged.
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);
  EXPECT_EQ(recognizer.promptId(), 5);
}

TEST_F(MultilingualManagerTest, SeedingFailuresAreLoggedBySettingsAndRaisedWhenAskedDirectly) {
  MultilingualScriptOptions options;
  // Prediction 1 is the warm-up, so failing on 2 hits the first seeding attempt.
  options.decoderFailsOn = 2;  // the first seeding; the warm-up made the first prediction
  auto& recognizer = load({}, options);
  recognizer.setLanguage("en");
  // A seeding failure triggered by a setting is logged once and swallowed, and it leaves the state
  // unseeded with no language.
  EXPECT_NO_THROW(recognizer.setForcedPrefix(true));
  EXPECT_EQ(loggedStartingWith("Forced prefix seeding failed: "), 1u);
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);
  // Calling it directly retries the seed; the third prediction succeeds.
  recognizer.applyForcedPrefixIfNeeded();
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kEnglishTag, 1}));

  // Here seeding through the setting (prediction 2) succeeds, and the direct call makes prediction
  // 3, which throws.
  options.decoderFailsOn = 3;
  auto& failing = load({}, options);
  failing.setLanguage("en");
  failing.setForcedPrefix(true);
  EXPECT_THROW(failing.applyForcedPrefixIfNeeded(), std::exception);
  // The failed direct seed leaves the state from the first seed: h[0] is one tag and c[0] is 1.
  EXPECT_EQ(decoderProgress(failing), (std::pair<double, double>{kEnglishTag, 1}));
}

TEST_F(MultilingualManagerTest, ADecoderWithoutStateOutputsOrOnlyFusedDecodersIsNotSeeded) {
  MultilingualScriptOptions options;
  options.decoderOmitsState = true;
  auto& recognizer = load({}, options);
  recognizer.setLanguage("en");
  recognizer.setForcedPrefix(true);
  // When the decoder's output has no h_out/c_out, seeding is skipped with a warning and no
  // language is set.
  EXPECT_TRUE(logged(LogLevel::warning, "Forced prefix: decoder did not return h_out/c_out; skipping"));
  EXPECT_EQ(recognizer.detectedLanguage(), std::nullopt);

  MultilingualFolderContents fusedOnly;
  fusedOnly.compiled = {"encoder", "decoder_joint"};
  auto& fused = load(fusedOnly);
  fused.setLanguage("en");
  fused.setForcedPrefix(true);
  // With only the fused decoder_joint model there is no separate decoder to seed, so its
  // prediction count stays at the warm-up's 1.
  EXPECT_EQ(set.predictions("decoder_joint"), 1);  // the warm-up's only
  EXPECT_EQ(fused.detectedLanguage(), std::nullopt);
}

TEST_F(MultilingualManagerTest, APromptIdChangesOnlyThePromptAndMustFit32Bits) {
  auto& recognizer = load();
  recognizer.setLanguage("en");
  recognizer.setForcedPrefix(true);
  // Changing the prompt id leaves the seeded state and the detected language as they were.
  recognizer.setPromptId(42);
  EXPECT_EQ(recognizer.promptId(), 42);
  EXPECT_EQ(decoderProgress(recognizer), (std::pair<double, double>{kEnglishTag, 1}));
  EXPECT_EQ(recognizer.detectedLanguage(), "en");
  // 2^32 = 4294967296 does not fit in 32 bits, so the call is ignored with a warning and 42 stays.
  recognizer.setPromptId(std::int64_t{1} << 32);
  EXPECT_EQ(recognizer.promptId(), 42);
  EXPECT_TRUE(logged(LogLevel::warning, "Prompt id 4294967296 does not fit in 32 bits; ignoring"));
}

TEST_F(MultilingualManagerTest, ResetStatesBuildsAFreshStreamForTheLoadedSet) {
  auto& recognizer = load();
  auto stream = recognizer.streamState();
  ASSERT_TRUE(stream.has_value());
  // A fresh stream starts with cacheLen 1 held as int32. The cache shapes come from the scripted
  // set's configuration.
  EXPECT_EQ(stream->cacheLen.value(0), 1.0);
  EXPECT_EQ(stream->cacheLen.dataType(), ml::DataType::int32);
  EXPECT_EQ(stream->cacheChannel.shape(), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(stream->cacheTime.shape(), (std::vector<std::int64_t>{1, 2, 4, 2}));
  EXPECT_EQ(stream->hState.shape(), (std::vector<std::int64_t>{kMultilingualLayers, 1, kMultilingualDecoderWidth}));
  EXPECT_EQ(stream->lastToken, kMultilingualBlank);
  // The default scripted set has a stateless encoder, so neither an encoder state nor a mel cache
  // exists after loading.
  EXPECT_FALSE(stream->encoderState.has_value());
  EXPECT_FALSE(stream->melCache.has_value());

  MultilingualScriptOptions stateful;
  stateful.statefulEncoder = true;
  auto& withState = load({}, stateful);
  EXPECT_TRUE(logged(LogLevel::info, "Loaded stateful encoder (MLState cache) — using ANE-resident cache path"));
  const auto first = withState.streamState()->encoderState;
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->names(), (std::vector<std::string>{"cache"}));
  // A nonzero value is written into the cache so the check below can show that resetStates gives a
  // zeroed encoder state.
  first->buffer("cache").setValue(0, 5);
  withState.resetStates();
  EXPECT_EQ(withState.streamState()->encoderState->buffer("cache").value(0), 0.0);
}

TEST_F(MultilingualManagerTest, CleanupReleasesEverythingAndKeepsTheSettings) {
  auto& recognizer = load();
  recognizer.setLanguage("fr");
  recognizer.setForcedPrefix(true);
  EXPECT_NO_THROW(recognizer.requireReadyForAudio());
  // cleanup resets before it releases the models, so with the prefix on the stream is seeded once
  // more and "fr" is still reported afterwards.
  recognizer.cleanup();
  EXPECT_TRUE(logged(LogLevel::info, "StreamingNemotronMultilingualAsrManager resources cleaned up"));
  EXPECT_EQ(recognizer.models(), nullptr);
  EXPECT_EQ(recognizer.workspace(), nullptr);
  EXPECT_FALSE(recognizer.streamState().has_value());
  // The reset before the release seeded the stream again.
  EXPECT_EQ(recognizer.detectedLanguage(), "fr");
  EXPECT_EQ(errorText([&] { recognizer.requireReadyForAudio(); }),
            "AsrManager not initialized. Call initialize() first.");
  // The prompt id and the prefix switch are settings and survive cleanup.
  EXPECT_EQ(recognizer.promptId(), 5);
  EXPECT_TRUE(recognizer.forcedPrefixEnabled());
  recognizer.reset();  // nothing to rebuild, nothing to seed
  EXPECT_FALSE(recognizer.streamState().has_value());
}

TEST_F(MultilingualManagerTest, TheInstanceMelCacheFormsFollowTheLoadedConfiguration) {
  auto& recognizer = load();
  ml::MultiArray chunk({1, 128, 113}, ml::DataType::float32);
  // Values cycling through 0..96 make a shifted or misaligned copy visible in the float
  // comparison.
  for (std::int64_t i = 0; i < chunk.count(); ++i) chunk.setValue(i, static_cast<double>(i % 97));
  // The instance forms must match the pure forms called with no earlier cache and the values 121,
  // 128 and 9. This shows the instance takes its sizes from the loaded set and starts from an
  // empty mel cache.
  const auto input = recognizer.prependMelCache(chunk);
  EXPECT_EQ(input.floatValues(),
            NemotronMultilingualChunkBuffers::prependMelCachePure(std::nullopt, chunk, 121, 128, 9).floatValues());
  EXPECT_EQ(recognizer.extractMelCache(chunk).floatValues(),
            NemotronMultilingualChunkBuffers::extractMelCachePure(chunk, 128, 9).floatValues());
}

}  // namespace
