/*
 * Tests the KV-cache state built by the conditioning prefill and changed by the flow LM step,
 * against a scripted pack whose stored keys reflect the row they came from. writtenKeys uses this
 * to read back the order of rows. The tests cover empty and snapshot-seeded states in the joint
 * layout (one tensor per layer, keys then values) and the split layout (separate key and value
 * caches). They also cover deep cloning, batched versus per-token prefill, the size checks made
 * before any model call, and the error messages for missing outputs.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using Synthesizer = PocketTtsSynthesizer;
using tolvane::test::errorText;
using tolvane::test::ScriptedPocketTtsPack;

// Values per cache position, equal to the last two cache axes (16 × 64) in every layout below.
constexpr int64_t width = 1024;

std::string testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Text rows of 1024 floats tagged in element 0 with tokenBase + i. The tests expect row i to
// appear as key 100 + i.
std::vector<std::vector<float>> textEmbeddings(int count) {
  std::vector<std::vector<float>> rows;
  for (int i = 0; i < count; ++i) {
    rows.emplace_back(width, 0.0f);
    rows.back()[0] = ScriptedPocketTtsPack::tokenBase + float(i);
  }
  return rows;
}

// Audio prompt of `frames` flat 1024-float frames, frame k tagged -10 - k, so a three-frame prompt
// writes keys -10, -11, -12.
PocketTtsVoiceData promptVoice(int frames) {
  PocketTtsVoiceData voice;
  voice.promptLength = frames;
  voice.audioPrompt.assign(std::size_t(frames * width), 0.0f);
  for (int k = 0; k < frames; ++k) voice.audioPrompt[std::size_t(k * width)] = -10.0f - float(k);
  return voice;
}

std::vector<float> bosBeforeVoice() {
  std::vector<float> values(width, 0.0f);
  values[0] = ScriptedPocketTtsPack::bosBeforeVoiceMarker;
  return values;
}

// Each layer holds positions·2048 floats: positions·1024 key values, then as many value values,
// each v % 1000 + 0.5·layer so that layers differ. The offset is positions + layer, which the
// state's per-layer position must copy.
PocketTtsVoiceCacheSnapshot snapshot(int layers, int positions) {
  PocketTtsVoiceCacheSnapshot result;
  result.cacheSeqLen = positions;
  for (int i = 0; i < layers; ++i) {
    PocketTtsVoiceCacheSnapshot::LayerCache layer;
    layer.cache.resize(std::size_t(positions) * 2048);
    for (std::size_t v = 0; v < layer.cache.size(); ++v) layer.cache[v] = float(v % 1000) + 0.5f * float(i);
    layer.offset = positions + i;
    result.layers.push_back(std::move(layer));
  }
  return result;
}

// Element 0 of every written position of layer 0's keys.
std::vector<float> writtenKeys(const Synthesizer::KVCacheState& state) {
  std::vector<float> keys;
  // The layer-0 position counts the rows written. Position p's first key element sits at flat
  // index p·1024 in both layouts, because the key plane comes first.
  const auto position = int64_t(state.positions[0].value(0));
  for (int64_t p = 0; p < position; ++p) keys.push_back(float(state.caches[0].value(p * width)));
  return keys;
}

TEST(PocketTtsKVCacheTest, EmptyCachesHaveTheLayoutsShapesAndZeroPositions) {
  // Joint layout: one {2,1,512,16,64} float32 tensor per layer, with keys in plane 0 and values in
  // plane 1 for 512 positions; vCaches stays empty.
  const auto joint = Synthesizer::emptyKVCacheState(6, false);
  ASSERT_EQ(joint.caches.size(), 6u);
  EXPECT_FALSE(joint.vCaches);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(joint.caches[i].shape(), (std::vector<int64_t>{2, 1, 512, 16, 64}));
    EXPECT_EQ(joint.caches[i].dataType(), ml::DataType::float32);
    EXPECT_EQ(joint.positions[i].shape(), std::vector<int64_t>{1});
    EXPECT_EQ(joint.positions[i].value(0), 0.0);
  }
  const auto values = joint.caches[5].floatValues();
  EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; }));
  // Each layer must own its buffer, or a write to one layer would show up in another.
  EXPECT_FALSE(joint.caches[0].sharesStorageWith(joint.caches[1]));

  // Split layout: keys go in caches and values in vCaches, each {1,512,16,64}.
  const auto split = Synthesizer::emptyKVCacheState(2, true);
  ASSERT_TRUE(split.vCaches);
  ASSERT_EQ(split.vCaches->size(), 2u);
  EXPECT_EQ(split.caches[1].shape(), (std::vector<int64_t>{1, 512, 16, 64}));
  EXPECT_EQ((*split.vCaches)[1].shape(), (std::vector<int64_t>{1, 512, 16, 64}));
}

TEST(PocketTtsKVCacheTest, SnapshotsFillTheStartOfKeyAndValuePlanes) {
  const auto source = snapshot(2, 10);
  const auto joint = Synthesizer::kvCacheStateFromSnapshot(source, 2, false);
  // Keys of position 0 at 0; values of position 0 at 512 × 16 × 64 = 524288.
  EXPECT_EQ(joint.caches[1].value(0), source.layers[1].cache[0]);
  // Ten positions fill key elements 0 … 10239 and leave element 10240 onward at zero. The
  // snapshot's value half begins at its own index 10240.
  EXPECT_EQ(joint.caches[1].value(10 * width - 1), source.layers[1].cache[10 * width - 1]);
  EXPECT_EQ(joint.caches[1].value(10 * width), 0.0);
  EXPECT_EQ(joint.caches[1].value(524288), source.layers[1].cache[10 * width]);
  EXPECT_EQ(joint.caches[1].value(524288 + 10 * width - 1), source.layers[1].cache[20 * width - 1]);
  EXPECT_EQ(joint.caches[1].value(524288 + 10 * width), 0.0);
  // Positions come from each layer's offset: 10 for layer 0 and 10 + 1 for layer 1.
  EXPECT_EQ(joint.positions[0].value(0), 10.0);
  EXPECT_EQ(joint.positions[1].value(0), 11.0);

  const auto split = Synthesizer::kvCacheStateFromSnapshot(source, 2, true);
  EXPECT_EQ(split.caches[0].value(5), source.layers[0].cache[5]);
  // In the split layout, the snapshot's value half goes to the start of vCaches instead of to
  // plane 1.
  EXPECT_EQ((*split.vCaches)[0].value(5), source.layers[0].cache[10 * width + 5]);
  EXPECT_EQ((*split.vCaches)[0].value(10 * width), 0.0);

  // 512 positions exactly fill the cache and are accepted; 513 are refused below.
  EXPECT_NO_THROW(Synthesizer::kvCacheStateFromSnapshot(snapshot(1, 512), 1, false));
  auto short_ = snapshot(2, 3);
  // Three positions need 3 · 2048 = 6144 floats; dropping one leaves layer 1 with 6143.
  short_.layers[1].cache.pop_back();
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[] { Synthesizer::kvCacheStateFromSnapshot(snapshot(1, 513), 1, false); },
       "voice snapshot seqLen 513 exceeds model capacity 512"},
      {[] { Synthesizer::kvCacheStateFromSnapshot(snapshot(6, 1), 24, false); },
       "voice snapshot layer count 6 != model layer count 24"},
      {[&] { Synthesizer::kvCacheStateFromSnapshot(short_, 2, true); },
       "voice snapshot layer 1 has 6143 floats, expected 6144"},
  };
  for (const auto& [call, message] : refusals) EXPECT_EQ(errorText(call), "Processing failed: " + message);
}

TEST(PocketTtsKVCacheTest, ACloneSharesNoTensorAndKeepsShapesTypesAndBytes) {
  ScriptedPocketTtsPack pack(testName(), {.layers = 2, .splitKV = true, .halfPrecisionCaches = true});
  auto state = Synthesizer::emptyKVCacheState(2, true);
  // A one-token prefill of text row 2 stores key 102 at position 0. The state started as float32,
  // so the float16 assert shows the prefill swapped in the model's half-precision outputs.
  Synthesizer::runCondPrefill(textEmbeddings(3)[2], 1, state, *pack.condModel(), pack.condKeys());
  ASSERT_EQ(state.caches[0].dataType(), ml::DataType::float16);

  const auto copy = Synthesizer::cloneKVCacheState(state);
  ASSERT_TRUE(copy.vCaches);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const auto& [original, cloned] : {std::pair{state.caches[i], copy.caches[i]},
                                           std::pair{(*state.vCaches)[i], (*copy.vCaches)[i]},
                                           std::pair{state.positions[i], copy.positions[i]}}) {
      EXPECT_FALSE(original.sharesStorageWith(cloned));
      EXPECT_EQ(original.shape(), cloned.shape());
      EXPECT_EQ(original.dataType(), cloned.dataType());
      // Comparing count × element size bytes works for float16 and float32 alike.
      EXPECT_EQ(0, std::memcmp(original.dataPointer(), cloned.dataPointer(),
                               std::size_t(original.count()) * ml::elementSize(original.dataType())));
    }
  }
  // Generating from the copy leaves the original as it was.
  auto working = Synthesizer::cloneKVCacheState(copy);
  // Appending key 104 to the second clone must leave the first clone with its single key, which
  // shows the clones' buffers are independent.
  Synthesizer::runCondPrefill(textEmbeddings(5)[4], 1, working, *pack.condModel(), pack.condKeys());
  EXPECT_EQ(writtenKeys(copy), std::vector<float>{102.0f});
  EXPECT_EQ(writtenKeys(working), (std::vector<float>{102.0f, 104.0f}));
}

TEST(PocketTtsKVCacheTest, BatchPrefillTakesUpTo256RowsPerCallAndPadsMissingRowsWithZeros) {
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.condModel();
  struct Case {
    int tokens;
    std::size_t values;
    std::vector<int> rows;
  };
  // Each case is (tokens, floats supplied, rows per call). Zero tokens make no call, 257 splits
  // into 256 + 1 and 300 into 256 + 44. For 3 tokens with only 1029 floats, rows 0 and 1 get tags
  // (1024 < 1029) and row 2 is all zero padding.
  for (const auto& c : std::vector<Case>{{0, 0, {}}, {256, 256 * width, {256}}, {257, 257 * width, {256, 1}},
                                         {300, 300 * width, {256, 44}}, {3, 1 * width + 5, {3}}}) {
    pack.clearCalls();
    std::vector<float> flat(c.values, 0.0f);
    for (std::size_t row = 0; row * width < flat.size(); ++row) flat[row * width] = float(row + 1);
    auto state = Synthesizer::emptyKVCacheState(2, false);
    Synthesizer::runCondPrefill(flat, c.tokens, state, *model, pack.condKeys());
    const auto calls = pack.condCalls();
    ASSERT_EQ(calls.size(), c.rows.size()) << c.tokens;
    int64_t written = 0;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      EXPECT_TRUE(calls[k].batched);
      EXPECT_EQ(calls[k].rows, c.rows[k]);
      // Each batched call starts where the previous one stopped: at 0, then at 256.
      EXPECT_EQ(calls[k].positionBefore, written);
      written += c.rows[k];
    }
    // Layer 1 is checked, so every layer must advance by the full token count, padded rows
    // included.
    EXPECT_EQ(state.positions[1].value(0), double(c.tokens));
    const auto keys = writtenKeys(state);
    for (std::size_t row = 0; row < keys.size(); ++row) {
      EXPECT_EQ(keys[row], row * width < c.values ? float(row + 1) : 0.0f) << c.tokens << " row " << row;
    }
  }
}

TEST(PocketTtsKVCacheTest, FastAndStepPrefillWriteTheSameCache) {
  for (const bool split : {false, true}) {
    ScriptedPocketTtsPack pack(testName() + (split ? "-split" : "-joint"), {.splitKV = split});
    const auto model = pack.condModel();
    const auto voice = promptVoice(3);
    const auto text = textEmbeddings(4);
    pack.clearCalls();
    // The fast path (true) batches. Three voice frames, the BOS row and four text rows give two
    // calls of four rows, while the stepwise path makes eight single-row calls.
    const auto fast = Synthesizer::prefillKVCache(voice, text, bosBeforeVoice(), *model, pack.condKeys(), *model,
                                                  pack.condKeys(), true);
    const auto fastCalls = pack.condCalls();
    pack.clearCalls();
    const auto stepwise = Synthesizer::prefillKVCache(voice, text, bosBeforeVoice(), *model, pack.condKeys(), *model,
                                                      pack.condKeys(), false);
    const auto stepCalls = pack.condCalls();

    // Expected key order: the BOS row (seen as -2), then the voice frames -10, -11, -12, then the
    // text rows 100 … 103.
    const std::vector<float> expected = {-2, -10, -11, -12, 100, 101, 102, 103};
    EXPECT_EQ(writtenKeys(fast), expected);
    EXPECT_EQ(writtenKeys(stepwise), expected);
    ASSERT_EQ(fastCalls.size(), 2u);
    EXPECT_EQ(fastCalls[0].rows, 4);
    EXPECT_EQ(fastCalls[1].rows, 4);
    ASSERT_EQ(stepCalls.size(), 8u);
    EXPECT_TRUE(std::none_of(stepCalls.begin(), stepCalls.end(), [](const auto& call) { return call.batched; }));
    EXPECT_EQ(fast.vCaches.has_value(), split);
    for (std::size_t i = 0; i < 2; ++i) {
      // The whole cache must match float for float, not just the key order, so batching may not
      // change what is stored.
      EXPECT_EQ(fast.caches[i].floatValues(), stepwise.caches[i].floatValues());
      EXPECT_EQ(fast.positions[i].value(0), 8.0);
    }
    // Without prefill keys the fast switch falls back to one token per call.
    pack.clearCalls();
    Synthesizer::prefillKVCache(voice, text, bosBeforeVoice(), *model, pack.condKeys(), *model, std::nullopt, true);
    EXPECT_EQ(pack.condCalls().size(), 8u);
  }
}

TEST(PocketTtsKVCacheTest, SnapshotAndEmptyVoicesWriteOnlyTheText) {
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.condModel();
  PocketTtsVoiceData snapshotVoice;
  // A two-layer, four-position snapshot filled with voiceMarker, with offsets of 4. It seeds the
  // cache (keys seen as -1), so only the two text rows reach the model, batched into one call.
  snapshotVoice.cacheSnapshot = snapshot(2, 4);
  for (auto& layer : snapshotVoice.cacheSnapshot->layers) {
    std::fill(layer.cache.begin(), layer.cache.end(), ScriptedPocketTtsPack::voiceMarker);
    layer.offset = 4;
  }
  const auto fromSnapshot = Synthesizer::prefillKVCache(snapshotVoice, textEmbeddings(2), std::nullopt, *model,
                                                        pack.condKeys(), *model, pack.condKeys(), true);
  EXPECT_EQ(writtenKeys(fromSnapshot), (std::vector<float>{-1, -1, -1, -1, 100, 101}));
  EXPECT_EQ(pack.condCalls().size(), 1u);

  pack.clearCalls();
  // With no voice and the fast switch off, the two text rows go one per call, starting at position
  // 0.
  const auto noVoice = Synthesizer::prefillKVCache(PocketTtsVoiceData{}, textEmbeddings(2), std::nullopt, *model,
                                                   pack.condKeys(), *model, pack.condKeys(), false);
  EXPECT_EQ(writtenKeys(noVoice), (std::vector<float>{100, 101}));
  EXPECT_EQ(pack.condCalls().size(), 2u);

  pack.clearCalls();
  // With nothing to write, the state stays at position 0 and the model never runs.
  const auto nothing = Synthesizer::prefillKVCache(PocketTtsVoiceData{}, {}, std::nullopt, *model, pack.condKeys(),
                                                   *model, pack.condKeys(), true);
  EXPECT_EQ(nothing.positions[0].value(0), 0.0);
  EXPECT_TRUE(pack.condCalls().empty());
}

TEST(PocketTtsKVCacheTest, PrefillRefusesInputThatDoesNotFitBeforeAnyModelCall) {
  ScriptedPocketTtsPack pack(testName());
  const auto model = pack.condModel();
  const auto keys = pack.condKeys();
  auto shortPrompt = promptVoice(3);
  shortPrompt.audioPrompt.pop_back();
  auto narrowText = textEmbeddings(3);
  narrowText[2].resize(1000);
  const std::vector<float> narrowBos(1023, 0.0f);
  // Each refusal must happen before prediction, as the zero prediction count at the end checks. A
  // 125-frame cloned prompt without bos_before_voice is refused. A 1023-float BOS, 3071 prompt
  // values where 3 frames need 3 · 1024 = 3072, and a 1000-wide text row are each short of their
  // size. A one-layer state is refused by a two-layer model.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { Synthesizer::prefillKVCache(promptVoice(125), textEmbeddings(1), std::nullopt, *model, keys, *model, keys, true); },
       "PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language pack to get "
       "constants_bin/bos_before_voice.bin."},
      {[&] { Synthesizer::prefillKVCache(promptVoice(1), {}, narrowBos, *model, keys, *model, keys, true); },
       "bos_before_voice has 1023 floats, expected 1024"},
      {[&] { Synthesizer::prefillKVCache(shortPrompt, {}, bosBeforeVoice(), *model, keys, *model, keys, false); },
       "voice prompt has 3071 values, expected 3072 for 3 frames"},
      {[&] { Synthesizer::prefillKVCache(PocketTtsVoiceData{}, narrowText, std::nullopt, *model, keys, *model, keys, true); },
       "text embedding 2 has 1000 values, expected 1024"},
      {[&] {
         auto state = Synthesizer::emptyKVCacheState(1, false);
         Synthesizer::runCondPrefill(textEmbeddings(1)[0], 1, state, *model, keys);
       },
       "cond_prefill needs a cache of 2 layers, the state holds 1"},
  };
  for (const auto& [call, message] : refusals) EXPECT_EQ(errorText(call), "Processing failed: " + message);
  EXPECT_EQ(pack.condScript().predictionCount(), 0);
}

TEST(PocketTtsKVCacheTest, TheFlowLMStepPassesBosOnlyInTheJointLayoutAndReplacesTheStateTensors) {
  for (const bool split : {false, true}) {
    ScriptedPocketTtsPack pack(testName() + (split ? "-split" : "-joint"), {.splitKV = split});
    auto state = Synthesizer::prefillKVCache(PocketTtsVoiceData{}, textEmbeddings(3), std::nullopt, *pack.condModel(),
                                             pack.condKeys(), *pack.condModel(), pack.condKeys(), true);
    const ml::MultiArray before = state.caches[0];
    // The joint layout feeds the NaN sequence plus the BOS embedding. The split layout feeds a
    // latent sequence and no BOS, as the recorded hadBosEmbedding shows.
    const auto sequence = split ? Synthesizer::createSequenceFromLatent(std::vector<float>(32, 0.5f))
                                : Synthesizer::createNaNSequence();
    const auto bos = Synthesizer::createBosEmbedding(std::vector<float>(32, 0.5f));
    // After a three-row prefill, the step must see all three text tokens and append one position.
    // That leaves the position at 4 and stepMarker after keys 100 … 102.
    const auto result = Synthesizer::runFlowLMStep(sequence, bos, state, *pack.flowlmModel(), pack.flowlmKeys());
    const auto calls = pack.stepCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hadBosEmbedding, !split);
    EXPECT_EQ(calls[0].firstToken, 1);
    EXPECT_EQ(calls[0].tokenCount, 3);
    EXPECT_EQ(result.transformerOut.value(0), 1.0);
    EXPECT_EQ(result.eosLogit, -10.0f);
    // The step swaps in new output tensors rather than writing in place, so a MultiArray taken
    // before the step is no longer the state's cache.
    EXPECT_FALSE(state.caches[0].isSameArray(before));
    EXPECT_EQ(state.positions[0].value(0), 4.0);
    EXPECT_EQ(writtenKeys(state), (std::vector<float>{100, 101, 102, ScriptedPocketTtsPack::stepMarker}));
  }
}

TEST(PocketTtsKVCacheTest, MissingOutputsAndKeysAreNamed) {
  ScriptedPocketTtsPack pack(testName(), {.splitKV = true});
  const auto cond = pack.condModel();
  const auto flowlm = pack.flowlmModel();
  const auto sequence = Synthesizer::createSequenceFromLatent(std::vector<float>(32, 0.5f));
  const auto bos = Synthesizer::createBosEmbedding(std::vector<float>(32, 0.5f));
  // Both helpers start from an empty split-layout state, so each case turns only on the one key it
  // renames.
  const auto prefill = [&](PocketTtsLayerKeys keys) {
    auto state = Synthesizer::emptyKVCacheState(2, true);
    Synthesizer::runCondPrefill(textEmbeddings(1)[0], 1, state, *cond, keys);
  };
  const auto step = [&](PocketTtsLayerKeys keys) {
    auto state = Synthesizer::emptyKVCacheState(2, true);
    Synthesizer::runFlowLMStep(sequence, bos, state, *flowlm, keys);
  };
  auto cacheMissing = pack.condKeys();
  cacheMissing.cacheKeys[1] = "gone";
  auto positionMissing = pack.condKeys();
  positionMissing.positionKeys[0] = "gone";
  auto valueMissing = pack.condKeys();
  (*valueMissing.vCacheKeys)[1] = "gone";
  auto transformerMissing = pack.flowlmKeys();
  transformerMissing.transformerOut = "gone";
  auto eosMissing = pack.flowlmKeys();
  eosMissing.eosLogit = "gone";
  auto eosUnnamed = pack.flowlmKeys();
  eosUnnamed.eosLogit.reset();
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { prefill(cacheMissing); }, "Missing cond_prefill cache output: gone"},
      {[&] { prefill(positionMissing); }, "Missing cond_prefill position output: gone"},
      {[&] { prefill(valueMissing); }, "Missing cond_prefill v-cache output: gone"},
      {[&] { step(transformerMissing); }, "Missing flowlm_step transformer output"},
      {[&] { step(eosMissing); }, "Missing flowlm_step EOS logit"},
  };
  for (const auto& [call, message] : cases) EXPECT_EQ(errorText(call), "Processing failed: " + message);
  // The step cases above ran flowlm_step before finding an output missing. An EOS key reset to no
  // name must instead be refused before predicting, so the count stays where it was.
  const int64_t stepsRun = pack.flowlmScript().predictionCount();
  EXPECT_EQ(errorText([&] { step(eosUnnamed); }),
            "Processing failed: flowlm_step layer keys missing transformer/eos outputs");
  EXPECT_EQ(pack.flowlmScript().predictionCount(), stepsRun);
}

}  // namespace
}  // namespace tessaro
