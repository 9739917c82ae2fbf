// Shared multilingual model sets: a preload takes a folder's models by the
// loading precedence and refuses folders without a usable decode path;
// recognizers adopting one set share its models and tokenizer, hold their
// own stream state and decode exactly like separately loaded recognizers.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualDecodingFixture.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using platform::LogLevel;
using tolvane::test::errorText;

using Manager = StreamingNemotronMultilingualAsrManager;

// Collects the stem of each model pointer that is non-null, so a test can compare everything the
// set holds with one expected std::set; a stem is missing exactly when its accessor returned an
// empty pointer.
std::set<std::string> heldModels(const SharedNemotronMultilingualModels& shared) {
  std::set<std::string> held;
  // The stems here are the same names writeShared uses for folder contents, so a row's compiled,
  // packaged and held sets all use one naming.
  const std::pair<const char*, SharedNemotronMultilingualModels::ModelPointer> fields[] = {
      {"encoder", shared.encoder()},
      {"decoder", shared.decoder()},
      {"joint", shared.joint()},
      {"decoder_joint", shared.decoderJoint()},
      {"decoder_joint_argmax", shared.decoderJointArgmax()},
      {"decoder_joint_noencproj", shared.decoderJointNoEncProj()},
      {"joint_noencproj_batched", shared.jointNoEncProjBatched()}};
  for (const auto& [stem, model] : fields)
    if (model) held.insert(stem);
  return held;
}

class MultilingualSharedModelsTest : public MultilingualDecodingTest {
protected:
  // Builds a model folder through the fixture's writeFolder: `compiled` stems are written as
  // compiled models and `packaged` stems as packages, and `options` passes through settings such
  // as the batched input shape or a stateful encoder.
  fs::path writeShared(const std::set<std::string>& compiled, const std::set<std::string>& packaged = {},
                       const MultilingualScriptOptions& options = {}) {
    MultilingualFolderContents contents;
    contents.compiled = compiled;
    contents.packaged = packaged;
    return writeFolder(contents, options);
  }
};

// Each row gives the folder contents, the models the preload must hold and the info lines it must
// log. In the first row, decoder_joint and decoder_joint_noencproj are on disk but not held,
// because the bare pair plus the arg-max model are taken instead. In the second, joint exists only
// as a package and is compiled, which the row shows in its log line.
TEST_F(MultilingualSharedModelsTest, APreloadTakesModelsByPrecedenceAndLogsEach) {
  const struct {
    std::set<std::string> compiled;
    std::set<std::string> packaged;
    std::set<std::string> held;
    std::vector<std::string> lines;
  } rows[]{
      {{"encoder", "decoder", "joint", "decoder_joint_argmax", "decoder_joint_noencproj", "decoder_joint"},
       {},
       {"encoder", "decoder", "joint", "decoder_joint_argmax"},
       {"Loaded shared decoder.mlmodelc", "Loaded shared joint.mlmodelc", "Loaded shared decoder_joint_argmax.mlmodelc"}},
      {{"encoder", "decoder", "decoder_joint_noencproj"},
       {"decoder", "joint"},
       {"encoder", "decoder", "joint", "decoder_joint_noencproj"},
       {"Loaded shared decoder.mlmodelc", "Compiled + loaded shared joint.mlpackage",
        "Loaded shared decoder_joint_noencproj.mlmodelc"}},
      {{"encoder", "decoder_joint"},
       {},
       {"encoder", "decoder_joint"},
       {"Loaded shared decoder_joint.mlmodelc", "Lean B1 ship: bare decoder/joint omitted; using fused decode path only."}},
      {{"decoder", "joint", "joint_noencproj_batched"},
       {"encoder"},
       {"encoder", "decoder", "joint", "joint_noencproj_batched"},
       {"Loaded shared joint_noencproj_batched.mlmodelc"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.compiled));
    // Clearing per row keeps an earlier row's lines from satisfying this row's checks, for example
    // the lean-ship line from the third row.
    log->clear();
    const fs::path modelFolder = writeShared(row.compiled, row.packaged);
    const auto shared = Manager::preloadShared(modelFolder, std::nullopt, environment);
    EXPECT_EQ(heldModels(shared), row.held);
    for (const auto& line : row.lines) EXPECT_TRUE(logged(LogLevel::info, line)) << line;
    EXPECT_TRUE(logged(LogLevel::info, "Preloading shared Nemotron multilingual models from " + modelFolder.string() + "..."));
    EXPECT_TRUE(logged(LogLevel::info, "Loaded multilingual config: 1120ms chunks, vocab=20, 8 prompts"));
    EXPECT_TRUE(logged(LogLevel::info, "Shared models preload complete \u2014 ready for N consumers"));
    // The lean-ship line must appear exactly when only encoder and decoder_joint are held, so the
    // equality catches a line that is missing and one that is wrongly present.
    EXPECT_EQ(logged(LogLevel::info, "Lean B1 ship: bare decoder/joint omitted; using fused decode path only."),
              row.held == std::set<std::string>({"encoder", "decoder_joint"}));
    // Packages are compiled away from the folder: nothing is written beside them.
    for (const auto& stem : row.packaged) {
      // A stem that is both compiled and packaged has a legitimate compiled copy, so only
      // package-only stems are checked for stray output.
      if (!row.compiled.contains(stem)) {
        EXPECT_FALSE(fs::exists(modelFolder / (stem + ".mlmodelc")));
      }
    }
    // The 1120 ms chunk size, the vocabulary size and the prompt count come from the fixture's
    // metadata and match the config line logged above.
    EXPECT_EQ(shared.config().chunkMs, 1120);
    ASSERT_TRUE(shared.tokenizer());
    EXPECT_EQ(shared.tokenizer()->rawToken(3), "\u2581w3");
    // No warm-up: nothing predicted.
    for (const auto& stem : kMultilingualStems) EXPECT_EQ(set.predictions(stem), 0) << stem;
  }
}

// Each folder misses one requirement, and the full error text is compared, including the folder
// path. The lambda returns whatever errorText captures from the throwing preload.
TEST_F(MultilingualSharedModelsTest, FoldersWithoutAUsableSetAreRefusedWithExactTexts) {
  const auto refusal = [&](const fs::path& modelFolder) {
    return errorText([&] { Manager::preloadShared(modelFolder, std::nullopt, environment); });
  };
  fs::path modelFolder = writeShared({"encoder", "decoder"});
  EXPECT_EQ(refusal(modelFolder), "ASR processing failed: No decode path in " + modelFolder.string() +
                                      ": provide a fused decoder_joint (B1/B3) or both bare decoder.mlmodelc + "
                                      "joint.mlmodelc.");
  // This folder has the fused arg-max model, so a decode path exists, but it is still refused:
  // joint_noencproj_batched needs the bare joint, which is absent here.
  modelFolder = writeShared({"encoder", "decoder", "decoder_joint_argmax", "joint_noencproj_batched"});
  EXPECT_EQ(refusal(modelFolder),
            "ASR processing failed: Smart-spec asset joint_noencproj_batched present but bare decoder/joint missing "
            "\u2014 K=4 needs both. Either add them or remove the smart-spec asset.");
  modelFolder = writeShared({"decoder_joint"});
  EXPECT_EQ(refusal(modelFolder), "ASR processing failed: Neither encoder.mlmodelc nor encoder.mlpackage found in " +
                                      modelFolder.string());
  // Resetting the optional metadata leaves the rest of the default contents in place, so this
  // refusal can only come from metadata.json.
  MultilingualFolderContents noMetadata;
  noMetadata.metadata.reset();
  modelFolder = writeFolder(noMetadata);
  EXPECT_EQ(refusal(modelFolder),
            "ASR processing failed: metadata.json not found at " + (modelFolder / "metadata.json").string() + ".");
  MultilingualFolderContents noTokenizer;
  noTokenizer.vocabulary.reset();
  // Only a non-empty refusal text is required when the vocabulary is missing.
  EXPECT_FALSE(refusal(writeFolder(noTokenizer)).empty());
}

// All three compute-unit variables are set to cpu_only. Only the batched joint's first load takes
// the override, and the encoder and decoder keep the default cpuAndNeuralEngine.
TEST_F(MultilingualSharedModelsTest, OnlyTheBatchedJointTakesAComputeUnitOverride) {
  environment.set("TESSAROAUDIO_JOINT_BATCHED_CU", "cpu_only");
  environment.set("TESSAROAUDIO_ENCODER_CU", "cpu_only");
  environment.set("TESSAROAUDIO_DECODER_CU", "cpu_only");
  const auto shared = Manager::preloadShared(writeShared(kSpeculativeStems), std::nullopt, environment);
  // Reads the compute units the scripted model saw on its first load.
  const auto unitsOf = [&](const std::string& stem) { return set.scripts.at(stem)->loads().at(0).computeUnits; };
  EXPECT_EQ(unitsOf("joint_noencproj_batched"), ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(unitsOf("encoder"), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(unitsOf("decoder"), ml::ComputeUnits::cpuAndNeuralEngine);
  // The set keeps the base configuration.
  EXPECT_EQ(shared.mlConfiguration().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
}

// K comes from each adopter's view of the batched joint's input shape. In these rows, {1, 4, 640}
// gives K = 4 and the rank-1 {640} gives K = 8. The stateful encoder gives each adopter its own
// encoder state.
TEST_F(MultilingualSharedModelsTest, EveryAdopterReadsItsOwnKAndHoldsItsOwnState) {
  const struct {
    std::vector<std::int64_t> shape;
    std::int64_t k;
  } rows[]{{{1, 4, 640}, 4}, {{640}, 8}};
  for (const auto& row : rows) {
    MultilingualScriptOptions options;
    options.batchedInputShape = row.shape;
    options.statefulEncoder = true;
    const auto shared =
        Manager::preloadShared(writeShared(kSpeculativeStems, {}, options), std::nullopt, environment);
    EXPECT_TRUE(shared.encoderIsStateful());
    Manager first(std::nullopt, environment);
    Manager second(std::nullopt, environment);
    first.loadFromShared(shared);
    second.loadFromShared(shared);
    for (const Manager* adopter : {&first, &second}) {
      EXPECT_EQ(adopter->jointNoEncProjBatchedK(), row.k);
      EXPECT_TRUE(adopter->isReadyForAudio());
      EXPECT_EQ(adopter->models()->tokenizer, shared.tokenizer());
      EXPECT_EQ(adopter->models()->encoder, shared.encoder());
      // Adopters record no model directory: their models come from the set, not from a folder.
      EXPECT_TRUE(adopter->models()->directory.empty());
    }
    // The models and tokenizer are shared, but each adopter has its own workspace and its own
    // encoder cache buffer.
    EXPECT_NE(first.workspace(), second.workspace());
    ASSERT_TRUE(first.streamState()->encoderState && second.streamState()->encoderState);
    EXPECT_FALSE(first.streamState()->encoderState->buffer("cache").isSameArray(
        second.streamState()->encoderState->buffer("cache")));
    EXPECT_TRUE(logged(LogLevel::info, "Encoder has MLState \u2014 per-stream state will be allocated on consumer init"));
    EXPECT_TRUE(logged(LogLevel::info, "Nemotron multilingual manager initialized from shared models (1120ms chunks)."));
    // Adoption loads and predicts nothing.
    for (const auto& stem : kMultilingualStems) EXPECT_EQ(set.predictions(stem), 0) << stem;
  }
}

TEST_F(MultilingualSharedModelsTest, AdoptingReplacesEveryModelOfAnEarlierLoad) {
  // A folder load fills the bare decoder. Adopting a set that holds only encoder and decoder_joint
  // must then leave both the decoder and the joint empty, not keep the earlier ones.
  auto& asr = load({});
  ASSERT_TRUE(asr.models()->decoder);
  const auto shared =
      Manager::preloadShared(writeShared({"encoder", "decoder_joint"}), std::nullopt, environment);
  asr.loadFromShared(shared);
  EXPECT_FALSE(asr.models()->decoder);
  EXPECT_FALSE(asr.models()->joint);
  EXPECT_EQ(asr.models()->decoderJoint, shared.decoderJoint());
}

// Two recognizers on one set, fed at the same time, give what two separately
// loaded recognizers give.
TEST_F(MultilingualSharedModelsTest, RecognizersOnOneSetDecodeLikeSeparateOnes) {
  DecodingScript script;
  script.statefulEncoder = true;
  // Frame 2 of each chunk emits 1 + chunk % 10 (chunk 3 gives token 4), frame 9 emits 11, and
  // every other frame is blank (0).
  script.label = [](std::int64_t chunk, std::int64_t frame) -> std::int64_t {
    return frame == 2 ? 1 + chunk % 10 : frame == 9 ? 11 : 0;
  };
  const std::vector<float> audio = toneChunks(6.5);
  // Feeds the audio in 7000-sample slices. The min caps the last slice at whatever remains, so
  // subspan never runs past the end.
  const auto outcome = [](Manager& asr, const std::vector<float>& samples) {
    for (std::size_t offset = 0; offset < samples.size(); offset += 7000)
      asr.process(std::span<const float>(samples).subspan(offset, std::min<std::size_t>(7000, samples.size() - offset)));
    return asr.finishWithTokenTimings();
  };

  loadDecoding(script, kSpeculativeStems);
  const auto expected = outcome(*recognizer, audio);
  ASSERT_FALSE(expected.text.empty());

  // The shared set is preloaded from the reference recognizer's own folder, so both paths decode
  // with the same scripted models.
  const auto shared = Manager::preloadShared(recognizer->models()->directory, std::nullopt, environment);
  Manager first(std::nullopt, environment);
  Manager second(std::nullopt, environment);
  first.loadFromShared(shared);
  second.loadFromShared(shared);
  Manager::FinishResult results[2];
  // The second recognizer runs on another thread at the same time as the first. The join must come
  // before results[1] is read.
  std::thread other([&] { results[1] = outcome(second, audio); });
  results[0] = outcome(first, audio);
  other.join();
  for (const auto& result : results) {
    EXPECT_EQ(result.text, expected.text);
    EXPECT_EQ(result.timings, expected.timings);
  }
}

}  // namespace
}  // namespace tessaro::test
