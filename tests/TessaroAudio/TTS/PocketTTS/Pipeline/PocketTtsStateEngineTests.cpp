/*
 * Tests PocketTtsStateEngine, which keeps a position along with per-layer key and value
 * half-precision buffers in the scripted pack's state models. resetToZero, or reset from an
 * Fp16Snapshot, sets the buffers and the position. prefill then runs the conditioning from that
 * position in batches of at most 256 rows, generateFrame runs one step, and captureSnapshot reads
 * the buffers back. The tests cover both contiguous and padded stride layouts, and the errors
 * named for buffers and snapshots that don't fit. They also check how a float voice cache snapshot
 * becomes half-precision buffers, and the contiguity rule for strides.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateEngine.h"

#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/ml/Float16.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace tessaro::test {
namespace pocket_tts_state_engine_tests {

using Engine = PocketTtsStateEngine;
using Pack = tolvane::test::ScriptedPocketTtsPack;
namespace ml = platform::ml;

// Elements per state buffer. The error text below shows 524288, which matches the 512 rows of 1024
// that patterned writes.
constexpr std::size_t elements = std::size_t(Engine::bufferElements);

std::unique_ptr<Pack> makePack(Pack::Options options = {}) {
  // Names the pack after the running test, so each test's pack gets a distinct name.
  return std::make_unique<Pack>(std::string("state-engine-") + testing::UnitTest::GetInstance()->current_test_info()->name(),
                                std::move(options));
}

// Rows of 1024 floats whose first values are `firsts`.
std::vector<float> rows(const std::vector<float>& firsts) {
  std::vector<float> flat(firsts.size() * 1024, 0.0f);
  // Only the first value of each row is set; every other float stays zero.
  for (std::size_t i = 0; i < firsts.size(); ++i) flat[i * 1024] = firsts[i];
  return flat;
}

// Runs action and returns the StateError it throws. If nothing is thrown, it records a failure and
// returns a missingOutput("none") error so the caller's checks can still run. Any other exception
// passes through.
Engine::StateError stateErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Engine::StateError& error) {
    return error;
  }
  ADD_FAILURE() << "no StateError";
  return Engine::StateError::missingOutput("none");
}

// A snapshot of `layers` layers whose element p × 1024 of every buffer is `value(p)`.
Engine::Fp16Snapshot patterned(int layers, float position, const std::function<float(int64_t)>& value) {
  Engine::Fp16Snapshot snapshot;
  for (int i = 0; i < layers; ++i) {
    std::vector<uint16_t> buffer(elements, 0);
    // Adds the layer number, so the layers hold different values. Every element off the row starts
    // stays zero.
    for (int64_t p = 0; p < 512; ++p) buffer[std::size_t(p * 1024)] = ml::floatToHalf(value(p) + float(i));
    snapshot.kBuffers.push_back(buffer);
    snapshot.vBuffers.push_back(buffer);
  }
  snapshot.position = position;
  return snapshot;
}

// Each layer holds seqLen × 2048 floats: keys in the first half and values in the second. The
// layer offset becomes the snapshot position, as the conversion test checks.
PocketTtsVoiceCacheSnapshot voiceSnapshot(int layers, int seqLen, int64_t offset) {
  PocketTtsVoiceCacheSnapshot snapshot;
  snapshot.cacheSeqLen = seqLen;
  for (int i = 0; i < layers; ++i) {
    PocketTtsVoiceCacheSnapshot::LayerCache layer;
    layer.offset = offset;
    layer.cache.resize(std::size_t(seqLen) * 2048);
    // Values that half precision must round: keys positive, values negative.
    for (std::size_t k = 0; k < layer.cache.size(); ++k) {
      // k % 9973 and the layer term keep neighbouring elements and layers different.
      const float magnitude = 0.001f * float(k % 9973) + 0.1234567f * float(i);
      layer.cache[k] = k < layer.cache.size() / 2 ? magnitude : -magnitude;
    }
    snapshot.layers.push_back(std::move(layer));
  }
  return snapshot;
}

TEST(PocketTtsStateEngine, PrefillRunsInBatchesOf256AndTakesTheModelsPosition) {
  struct Case {
    const char* what;
    int tokens;
    std::size_t floats;  // of the conditioning given
    bool newPosition;
    std::vector<int> batches;
  };
  // 300 tokens run as 256 then 44. A count of exactly 256 is one batch, and zero tokens make no
  // call.
  const std::vector<Case> cases{
      {"no tokens", 0, 0, true, {}},
      {"300 tokens", 300, 300 * 1024, true, {256, 44}},
      {"300 tokens without new_position", 300, 300 * 1024, false, {256, 44}},
      {"256 tokens", 256, 256 * 1024, true, {256}},
      {"short conditioning", 3, 1024 + 5, true, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether or not the model reports new_position, the engine's position must end at the token
    // count.
    auto pack = makePack({.stateNewPosition = c.newPosition});
    // The engine is built for two layers, as the two buffers in each captured list show.
    Engine engine(pack->stateModels(), 2);
    engine.resetToZero();
    std::vector<float> firsts;
    // Token t's row starts with t + 1, so the conditioning rows seen by the model can be told
    // apart.
    for (int t = 0; t < c.tokens; ++t) firsts.push_back(float(t + 1));
    std::vector<float> flat = rows(firsts);
    // Truncates the rows. For the short-conditioning case, 1024 + 5 floats cover row 0 fully and
    // only the start of row 1.
    flat.resize(c.floats);
    engine.prefill(flat, c.tokens);

    const auto calls = pack->condCalls();
    ASSERT_EQ(calls.size(), c.batches.size());
    int64_t before = 0;
    for (std::size_t b = 0; b < calls.size(); ++b) {
      EXPECT_EQ(calls[b].rows, c.batches[b]);
      // Each batch starts where the previous one ended: 0, then 256.
      EXPECT_EQ(calls[b].positionBefore, before);
      before += c.batches[b];
    }
    EXPECT_EQ(engine.position(), float(c.tokens));
    if (c.what == std::string("short conditioning")) {
      // Row 0 is given, row 1 only in part, row 2 not at all: rows past the floats are zeros.
      EXPECT_EQ(calls[0].firstValues, (std::vector<float>{1, 2, 0}));
    }
  }
}

TEST(PocketTtsStateEngine, PrefillStartsAtThePositionOfTheLastReset) {
  auto pack = makePack();
  Engine engine(pack->stateModels(), 2);
  // The reset sets position 7 from the snapshot, so two prefilled tokens run from 7 and end at 9.
  engine.reset(patterned(2, 7, [](int64_t) { return 0.0f; }));
  engine.prefill(rows({101, 102}), 2);
  EXPECT_EQ(pack->condCalls().at(0).positionBefore, 7);
  EXPECT_EQ(engine.position(), 9.0f);
}

TEST(PocketTtsStateEngine, GenerateReadsThePrefilledStateInEitherLayout) {
  for (const bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "padded" : "contiguous");
    // paddedState makes the pack's buffers use padded strides, not dense ones.
    auto pack = makePack({.paddedState = padded});
    Engine engine(pack->stateModels(), 2);
    engine.resetToZero();
    // The two prefilled rows start with tokenBase + 5 and tokenBase + 9. The scripted step reads
    // the first of them back as a latent of 5.
    engine.prefill(rows({Pack::tokenBase + 5, Pack::tokenBase + 9}), 2);
    std::vector<float> noise(32);
    // Noise i is 0.25 × i, so latent[31] must equal 7.75.
    for (int i = 0; i < 32; ++i) noise[std::size_t(i)] = 0.25f * float(i);
    const auto first = engine.generateFrame(std::vector<float>(32, Pack::bosEmbeddingValue), noise);
    EXPECT_EQ(first.latent[0], 5.0f);  // the first token, read back from the state
    EXPECT_EQ(first.latent[1], 0.0f);
    EXPECT_EQ(first.latent[31], noise[31]);
    const auto second = engine.generateFrame(first.latent, noise);
    EXPECT_EQ(second.latent[1], 1.0f);
    EXPECT_EQ(second.eosLogit, -4.0f) << "two tokens: the logit reaches −4.0 one step before step 2";
    // 2 prefilled tokens plus 2 generated steps give position 4.
    EXPECT_EQ(engine.position(), 4.0f);

    // Capturing reads through the strides: the rows the models wrote are where they belong.
    const auto snapshot = engine.captureSnapshot();
    ASSERT_EQ(snapshot.kBuffers.size(), 2u);
    EXPECT_EQ(snapshot.position, 4.0f);
    for (const auto& buffer : {snapshot.kBuffers[1], snapshot.vBuffers[0]}) {
      ASSERT_EQ(buffer.size(), elements);
      // Rows 0 and 1 hold the prefill, and row 3 holds the marker of the step run at position 3.
      // Element 1 of row 0 stays zero.
      EXPECT_EQ(ml::halfToFloat(buffer[0]), Pack::tokenBase + 5);
      EXPECT_EQ(ml::halfToFloat(buffer[1024]), Pack::tokenBase + 9);
      EXPECT_EQ(ml::halfToFloat(buffer[3 * 1024]), Pack::stepMarker);
      EXPECT_EQ(buffer[1], 0);
    }
  }
}

TEST(PocketTtsStateEngine, AGenerateWithoutAnOutputLeavesThePositionAlone) {
  // stateIsEos false makes the pack leave out the is_eos output.
  auto pack = makePack({.stateIsEos = false});
  Engine engine(pack->stateModels(), 2);
  engine.resetToZero();
  const auto error = stateErrorOf(
      [&] { engine.generateFrame(std::vector<float>(32, Pack::bosEmbeddingValue), std::vector<float>(32, 0.0f)); });
  EXPECT_EQ(error.kind(), Engine::StateError::Kind::missingOutput);
  EXPECT_EQ(error.name(), "is_eos");
  EXPECT_EQ(std::string(error.what()), "state model output is_eos is missing");
  // The step that failed to yield is_eos did not advance the position.
  EXPECT_EQ(engine.position(), 0.0f);
}

TEST(PocketTtsStateEngine, ResetAndCaptureRoundTripInEitherLayout) {
  for (const bool padded : {false, true}) {
    SCOPED_TRACE(padded ? "padded" : "contiguous");
    auto pack = makePack({.paddedState = padded});
    Engine engine(pack->stateModels(), 2);
    engine.resetToZero();
    // After resetToZero every buffer captures as zeros at position 0.
    const auto zero = engine.captureSnapshot();
    EXPECT_EQ(zero.position, 0.0f);
    ASSERT_EQ(zero.kBuffers.size(), 2u);
    ASSERT_EQ(zero.vBuffers.size(), 2u);
    for (const auto& buffer : zero.kBuffers) EXPECT_EQ(buffer, std::vector<uint16_t>(elements, 0));

    const auto marked = patterned(2, 12, [](int64_t p) { return float(p % 50); });
    engine.reset(marked);
    EXPECT_EQ(engine.position(), 12.0f);
    // A reset followed by a capture gives back the same snapshot, padded or not.
    EXPECT_EQ(engine.captureSnapshot(), marked);
    engine.reset(zero);
    EXPECT_EQ(engine.captureSnapshot(), zero);
  }
}

TEST(PocketTtsStateEngine, BuffersThatDoNotFitAreRefusedByName) {
  struct Case {
    const char* what;
    Pack::Options options;
    Engine::StateError::Kind kind;
    std::string text;
  };
  // Each case is refused at the first buffer, k_cache0, by both resetToZero and reset, and the
  // position stays 0.
  const std::vector<Case> cases{
      {"float32 buffers", {.stateType = ml::DataType::float32}, Engine::StateError::Kind::unsupportedStateLayout,
       "state buffer k_cache0 holds float32 elements, expected float16"},
      {"1000 elements", {.stateShape = {1, 1000, 1, 1}}, Engine::StateError::Kind::stateBufferMismatch,
       "state buffer k_cache0 holds 1000 elements, expected 524288"},
      {"padded, two dimensions", {.stateShape = {512, 1024}, .paddedState = true},
       Engine::StateError::Kind::unsupportedStateLayout,
       "state buffer k_cache0 has padded strides over 2 dimensions; only contiguous or four-dimensional buffers are "
       "supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pack = makePack(c.options);
    Engine engine(pack->stateModels(), 2);
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { engine.resetToZero(); }, [&] { engine.reset(patterned(2, 3, [](int64_t) { return 1.0f; })); }}) {
      const auto error = stateErrorOf(action);
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.name(), "k_cache0");
      EXPECT_EQ(std::string(error.what()), c.text);
    }
    EXPECT_EQ(engine.position(), 0.0f);
  }
}

TEST(PocketTtsStateEngine, ASnapshotShortOfLayersIsRefusedBeforeAnythingIsWritten) {
  auto pack = makePack();
  Engine engine(pack->stateModels(), 2);
  // A known state is set first, so the refused resets below can be checked for what they changed.
  const auto marked = patterned(2, 5, [](int64_t p) { return float(p); });
  engine.reset(marked);
  auto shortOfValues = patterned(2, 9, [](int64_t) { return 3.0f; });
  // Leaves one value-buffer list where two layers need two.
  shortOfValues.vBuffers.pop_back();
  const auto error = stateErrorOf([&] { engine.reset(shortOfValues); });
  EXPECT_EQ(error.kind(), Engine::StateError::Kind::stateBufferMismatch);
  EXPECT_EQ(error.name(), "v_cache1");
  EXPECT_EQ(std::string(error.what()), "state snapshot holds 1 buffer lists, expected 2: nothing for state buffer v_cache1");
  // The layer count is checked before any buffer is written: the state is unchanged.
  EXPECT_EQ(engine.captureSnapshot(), marked);

  // A buffer of the wrong size stops the reset there: layer 0 is written, the position kept.
  auto wrongSize = patterned(2, 9, [](int64_t) { return 3.0f; });
  // Only layer 1's key buffer has the wrong size, so layer 0 is written before the reset stops.
  wrongSize.kBuffers[1].resize(10);
  const auto sizeError = stateErrorOf([&] { engine.reset(wrongSize); });
  EXPECT_EQ(std::string(sizeError.what()), "state buffer k_cache1 holds 524288 elements, expected 10");
  const auto after = engine.captureSnapshot();
  EXPECT_EQ(after.kBuffers[0], wrongSize.kBuffers[0]);
  EXPECT_EQ(after.kBuffers[1], marked.kBuffers[1]);
  // The position is set only after every buffer is written, so it stays 5.
  EXPECT_EQ(after.position, 5.0f);
}

TEST(PocketTtsStateEngine, VoiceSnapshotsBecomeHalfPrecisionBuffers) {
  // Covers an empty cache, a short one and one at the full capacity of 512 positions. An offset of
  // seqLen + 3 becomes the position.
  for (const int seqLen : {0, 4, 512}) {
    SCOPED_TRACE(seqLen);
    const auto voice = voiceSnapshot(2, seqLen, seqLen + 3);
    const auto snapshot = Engine::fp16Snapshot(voice, 2);
    EXPECT_EQ(snapshot.position, float(seqLen + 3));
    ASSERT_EQ(snapshot.kBuffers.size(), 2u);
    ASSERT_EQ(snapshot.vBuffers.size(), 2u);
    // Key elements per layer. For seqLen 4 the plane is 4096: keys are cache[0..4095], values are
    // cache[4096..8191], and every element past the plane is zero.
    const std::size_t plane = std::size_t(seqLen) * 1024;
    for (std::size_t layer = 0; layer < 2; ++layer) {
      const auto& cache = voice.layers[layer].cache;
      ASSERT_EQ(snapshot.kBuffers[layer].size(), elements);
      for (std::size_t k = 0; k < elements; ++k) {
        const uint16_t key = k < plane ? ml::floatToHalf(cache[k]) : 0;
        const uint16_t value = k < plane ? ml::floatToHalf(cache[plane + k]) : 0;
        // Fails once at the first mismatch, not once per element.
        if (snapshot.kBuffers[layer][k] != key || snapshot.vBuffers[layer][k] != value) {
          FAIL() << "layer " << layer << " element " << k;
        }
      }
    }
  }
}

TEST(PocketTtsStateEngine, VoiceSnapshotsThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    PocketTtsVoiceCacheSnapshot snapshot;
    int layers;
    std::string text;
  };
  // 4 positions need 4 × 2048 = 8192 floats; removing one leaves 8191.
  auto shortLayer = voiceSnapshot(2, 4, 4);
  shortLayer.layers[1].cache.pop_back();
  const std::vector<Case> cases{
      {"513 positions", voiceSnapshot(2, 513, 513), 2, "voice snapshot seqLen 513 exceeds capacity 512"},
      {"6 layers for 24", voiceSnapshot(6, 1, 1), 24, "voice snapshot layer count 6 != model layer count 24"},
      {"a short layer", shortLayer, 2, "voice snapshot layer 1 has 8191 floats, expected 8192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Engine::fp16Snapshot(c.snapshot, c.layers);
      ADD_FAILURE() << "accepted";
    } catch (const PocketTTSError& error) {
      EXPECT_EQ(error.kind(), PocketTTSError::Kind::processingFailed);
      EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << std::string(error.what());
    }
  }
}

TEST(PocketTtsStateEngine, ContiguityIsTheDenseRowMajorStrides) {
  struct Case {
    std::vector<int64_t> shape, strides;
    bool contiguous;
  };
  // The empty shape is contiguous. Dense strides for 1×512×16×64 are 524288, 1024, 64, 1, so rows
  // padded to 80 are not contiguous. A stride list of the wrong length is refused.
  const std::vector<Case> cases{
      {{}, {}, true},
      {{1, 512, 16, 64}, {524288, 1024, 64, 1}, true},
      {{1, 512, 16, 64}, {655360, 1280, 80, 1}, false},
      {{2, 3}, {3, 1}, true},
      {{2, 3}, {1, 2}, false},
      {{2, 3}, {3}, false},
      {{1, 4}, {8, 1}, false},  // every stride counts, even one of extent 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Engine::isContiguous(c.shape, c.strides), c.contiguous) << ml::MultiArray::describeShape(c.shape);
  }
}

}  // namespace pocket_tts_state_engine_tests
}  // namespace tessaro::test
