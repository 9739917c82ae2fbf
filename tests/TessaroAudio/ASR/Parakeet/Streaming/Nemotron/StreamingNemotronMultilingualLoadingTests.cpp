// Loading a multilingual folder: which decode paths its models give (fused
// precedence, packages compiled), K of the batched joint, the
// speculative-decoding report, compute-unit overrides, prediction options and
// buffers, the warm-up's predictions, refusals, and reloads that replace the
// whole set or keep the previous one.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/MultilingualRecognizerFixture.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;
namespace fs = std::filesystem;
namespace ml = platform::ml;
using platform::LogLevel;
using tolvane::test::errorText;

namespace {

using MultilingualLoadingTest = MultilingualRecognizerTest;

// The stems of the models a set holds, in the order of kMultilingualStems.
std::set<std::string> heldModels(const NemotronMultilingualModelSet& models) {
  // Holds a stem for each model field the set has filled.
  std::set<std::string> held;
  // Pairs each stem with the address of its field, so that a single loop tests every pointer.
  const std::pair<const char*, const NemotronMultilingualModelSet::ModelPointer*> fields[] = {
      {"encoder", &models.encoder},
      {"decoder", &models.decoder},
      {"joint", &models.joint},
      {"decoder_joint", &models.decoderJoint},
      {"decoder_joint_argmax", &models.decoderJointArgmax},
      {"decoder_joint_noencproj", &models.decoderJointNoEncProj},
      {"joint_noencproj_batched", &models.jointNoEncProjBatched}};
  for (const auto& [stem, field] : fields)
    if (*field) held.insert(stem);
  return held;
}

TEST_F(MultilingualLoadingTest, TheFusedDecodersFollowTheirPrecedence) {
  struct Row {
    std::set<std::string> compiled;
    std::set<std::string> packaged;
    std::set<std::string> held;
    std::vector<std::string> lines;
  };
  // In these rows decoder_joint_argmax wins over decoder_joint_noencproj, which wins over
  // decoder_joint. The losing models are never loaded. decoder and joint load beside the argmax
  // model but not beside the other two. Stems that are only packaged are compiled first and
  // logged. The batched joint loads with nothing but the encoder.
  const Row rows[] = {
      {{"encoder", "decoder", "joint", "decoder_joint_argmax", "decoder_joint_noencproj", "decoder_joint"},
       {},
       {"encoder", "decoder", "joint", "decoder_joint_argmax"},
       {"Loaded decoder_joint_argmax — using triple-fusion inner-loop path"}},
      {{"encoder", "decoder_joint_noencproj", "decoder_joint"},
       {},
       {"encoder", "decoder_joint_noencproj"},
       {"Loaded decoder_joint_noencproj — using B3+B1 inner-loop path"}},
      {{"encoder", "decoder_joint"}, {}, {"encoder", "decoder_joint"}, {"Loaded decoder_joint — using merged inner-loop path"}},
      {{"decoder", "joint"}, {"encoder", "decoder_joint_argmax"}, {"encoder", "decoder", "joint", "decoder_joint_argmax"},
       {"Compiling encoder.mlpackage to .mlmodelc (first run only)...",
        "Compiling decoder_joint_argmax.mlpackage to .mlmodelc (first run only)..."}},
      {{"encoder", "joint_noencproj_batched"}, {}, {"encoder", "joint_noencproj_batched"},
       {"Loaded joint_noencproj_batched — smart speculative-blank path available"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.compiled) + testing::PrintToString(row.packaged));
    // Clearing the log limits the checks to this row's load.
    log->clear();
    MultilingualFolderContents contents;
    contents.compiled = row.compiled;
    contents.packaged = row.packaged;
    auto& recognizer = load(contents);
    // A row's held set is exactly the models the chosen path keeps.
    EXPECT_EQ(heldModels(*recognizer.models()), row.held);
    for (const auto& line : row.lines) EXPECT_TRUE(logged(LogLevel::info, line)) << line;
    // Each held model is loaded exactly once, and a model skipped by precedence is never loaded.
    for (const auto& stem : kMultilingualStems)
      EXPECT_EQ(set.loads(stem), row.held.contains(stem) ? 1 : 0) << stem;
    // Compiled packages are cached beside themselves.
    for (const auto& stem : row.packaged) EXPECT_TRUE(fs::exists(recognizer.models()->directory / (stem + ".mlmodelc")));
  }
}

TEST_F(MultilingualLoadingTest, KComesFromTheBatchedJointsInputAndTheReportFollowsTheSwitch) {
  struct Row {
    std::vector<std::int64_t> inputShape;
    std::optional<std::string> switchValue;
    std::int64_t k;
    LogLevel level;
    std::string line;
  };
  // K is dimension 1 of the batched joint's encoder_proj input, as 4 from [1, 4, 640]. A
  // one-dimensional shape or a zero there falls back to 8. "No" and "FALSE" turn the report to
  // disabled, while "off" does not.
  const Row rows[] = {
      {{1, 4, 640}, std::nullopt, 4, LogLevel::info, "Smart-spec: enabled (default-on; assets present; K=4)"},
      {{640}, std::nullopt, 8, LogLevel::info, "Smart-spec: enabled (default-on; assets present; K=8)"},
      {{1, 0, 640}, "off", 8, LogLevel::info, "Smart-spec: enabled (default-on; assets present; K=8)"},
      {{1, 4, 640}, "No", 4, LogLevel::info,
       "Smart-spec: explicitly disabled via TESSAROAUDIO_ENABLE_SMART_SPECULATIVE=No"},
      {{1, 4, 640}, "FALSE", 4, LogLevel::info,
       "Smart-spec: explicitly disabled via TESSAROAUDIO_ENABLE_SMART_SPECULATIVE=FALSE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.inputShape) + " " + row.switchValue.value_or("(unset)"));
    log->clear();
    // Each row starts from an empty environment, so a switch set by an earlier row cannot carry
    // over.
    environment = platform::MapEnvironment();
    if (row.switchValue) environment.set("TESSAROAUDIO_ENABLE_SMART_SPECULATIVE", *row.switchValue);
    MultilingualFolderContents contents;
    contents.compiled = {"encoder", "decoder", "joint", "joint_noencproj_batched"};
    MultilingualScriptOptions options;
    options.batchedInputShape = row.inputShape;
    auto& recognizer = load(contents, options);
    EXPECT_EQ(recognizer.jointNoEncProjBatchedK(), row.k);
    // The K line appears only when K was read from the input shape.
    EXPECT_EQ(logged(LogLevel::info,
                     "Smart-spec K = 4 (from joint_noencproj_batched encoder_proj input shape)"),
              row.k == 4);
    EXPECT_TRUE(logged(row.level, row.line));
    // A load reports its speculative-decoding state in a single line.
    EXPECT_EQ(loggedStartingWith("Smart-spec: "), 1u);
  }

  const std::string missing =
      "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";
  // load() with no contents gives a folder without the batched joint.
  environment = platform::MapEnvironment();
  load();
  EXPECT_TRUE(logged(LogLevel::info, missing));
  environment.set("TESSAROAUDIO_ENABLE_SMART_SPECULATIVE", "1");
  log->clear();
  load();
  // When the switch asks for the feature, missing assets are logged as a warning rather than as
  // info.
  EXPECT_TRUE(logged(LogLevel::warning, missing));
}

TEST_F(MultilingualLoadingTest, ComputeUnitVariablesGovernTheirOwnModels) {
  environment.set("TESSAROAUDIO_DECODER_CU", "cpu");
  environment.set("TESSAROAUDIO_JOINT_BATCHED_CU", "all");
  environment.set("TESSAROAUDIO_ENCODER_CU", "gpu");
  MultilingualFolderContents contents;
  contents.compiled = {"encoder", "decoder", "joint", "decoder_joint", "joint_noencproj_batched"};
  auto& recognizer = load(contents);
  // The configuration the recognizer falls back to when no override applies.
  const auto base = recognizer.mlConfiguration();
  auto unitsOf = [&](const std::string& stem) { return set.scripts.at(stem)->loads().back().computeUnits; };
  EXPECT_EQ(unitsOf("decoder"), ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(unitsOf("joint_noencproj_batched"), ml::ComputeUnits::all);
  // "gpu" is not a value the code accepts; the warning shows it upper-cased and the encoder keeps
  // the base units.
  EXPECT_EQ(unitsOf("encoder"), base.computeUnits);
  EXPECT_TRUE(set.scripts.at("encoder")->loads().back().allowLowPrecisionAccumulationOnGPU);
  EXPECT_TRUE(logged(LogLevel::warning, "Unknown value for TESSAROAUDIO_ENCODER_CU: GPU; ignoring"));
  // TESSAROAUDIO_DECODER_CU and TESSAROAUDIO_JOINT_BATCHED_CU do not reach joint or decoder_joint;
  // these keep cpuAndNeuralEngine.
  EXPECT_EQ(unitsOf("joint"), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(unitsOf("decoder_joint"), ml::ComputeUnits::cpuAndNeuralEngine);
}

TEST_F(MultilingualLoadingTest, ALoadMakesOptionsForTheModelsPresentAndTheStepBuffers) {
  MultilingualFolderContents contents;
  contents.compiled = {"encoder", "decoder", "joint", "decoder_joint_argmax", "joint_noencproj_batched"};
  auto& recognizer = load(contents);
  const auto workspace = recognizer.workspace();
  ASSERT_NE(workspace, nullptr);
  ASSERT_TRUE(workspace->encoderPredictionOptions.has_value());
  // The encoder backs only its encoded output; cache_channel_out is left without a backing.
  EXPECT_EQ(workspace->encoderPredictionOptions->outputBackings.count("encoded"), 1u);
  EXPECT_EQ(workspace->encoderPredictionOptions->outputBackings.count("cache_channel_out"), 0u);
  ASSERT_TRUE(workspace->decoderPredictionOptions.has_value());
  EXPECT_EQ(workspace->decoderPredictionOptions->outputBackings.size(), 1u);  // "decoder_out"; the states never
  EXPECT_TRUE(workspace->jointPredictionOptions.has_value());
  EXPECT_TRUE(workspace->decoderJointArgmaxPredictionOptions.has_value());
  EXPECT_TRUE(workspace->jointNoEncProjBatchedPredictionOptions.has_value());
  // Options are made only for models the folder holds, so the two fused decoders that are absent
  // here get none.
  EXPECT_FALSE(workspace->decoderJointPredictionOptions.has_value());
  EXPECT_FALSE(workspace->decoderJointNoEncProjPredictionOptions.has_value());
  // The step buffers hold a single frame: one encoder column, one 640-wide projection and one
  // int32 token with a length of 1.
  EXPECT_EQ(workspace->encoderStepBuf->shape(), (std::vector<std::int64_t>{1, kMultilingualEncoderWidth, 1}));
  EXPECT_EQ(workspace->encoderProjStepBuf->shape(), (std::vector<std::int64_t>{1, 1, 640}));
  EXPECT_EQ(workspace->tokenInputBuf->shape(), (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(workspace->tokenInputBuf->dataType(), ml::DataType::int32);
  EXPECT_EQ(workspace->tokenLenBuf->value(0), 1.0);
  EXPECT_EQ(workspace->melExtractor.nMels, 128);
  // The look-ahead uses its own mel extractor, so the two threads do not share mel storage.
  EXPECT_NE(workspace->melExtractor.mel, workspace->prefetchMelExtractor.mel);
  EXPECT_NO_THROW(recognizer.requireReadyForAudio());
  // The values come from the test metadata: 1120 ms chunks, a vocabulary of 20, 8 prompts and
  // default prompt 101.
  EXPECT_TRUE(logged(LogLevel::info, "Loaded multilingual config: 1120ms chunks, vocab=20, 8 prompts, default=101"));
  EXPECT_TRUE(logged(LogLevel::info, "Nemotron multilingual models loaded successfully (1120ms chunks)."));
}

TEST_F(MultilingualLoadingTest, TheWarmUpRunsEachModelAtMostOnceAndIgnoresFailures) {
  struct Row {
    std::set<std::string> compiled;
    MultilingualScriptOptions options;
    std::map<std::string, std::int64_t> predictions;
  };
  MultilingualScriptOptions failingDecoder;
  // The decoder's first prediction, the warm-up's, fails.
  failingDecoder.decoderFailsOn = 1;
  MultilingualScriptOptions statefulEncoder;
  statefulEncoder.statefulEncoder = true;
  MultilingualScriptOptions unbackedBatched;
  // A zero dimension in the batched joint's logits shape.
  unbackedBatched.batchedLogitsShape = {1, 0, 1, 21};
  // Each row lists its expected warm-up predictions. A fused decoder is warmed in place of decoder
  // and joint. decoder_joint_noencproj is not warmed at all. A warm-up prediction that fails still
  // counts and the load goes on. A stateful encoder's plain prediction is refused and not counted.
  const Row rows[] = {
      {{"encoder", "decoder_joint_argmax"}, {}, {{"encoder", 1}, {"decoder_joint_argmax", 1}}},
      {{"encoder", "decoder_joint", "decoder", "joint", "joint_noencproj_batched"},
       {},
       {{"encoder", 1}, {"decoder_joint", 1}, {"joint_noencproj_batched", 1}}},
      {{"encoder", "decoder", "joint", "joint_noencproj_batched"},
       {},
       {{"encoder", 1}, {"decoder", 1}, {"joint", 1}, {"joint_noencproj_batched", 1}}},
      {{"encoder", "decoder_joint_noencproj", "joint_noencproj_batched"},
       {},
       {{"encoder", 1}, {"joint_noencproj_batched", 1}}},
      {{"encoder", "decoder", "joint", "joint_noencproj_batched"},
       failingDecoder,
       {{"encoder", 1}, {"decoder", 1}, {"joint", 1}, {"joint_noencproj_batched", 1}}},
      // A stateful encoder refuses the plain prediction; the decoder stages still run.
      {{"encoder", "decoder_joint"}, statefulEncoder, {{"decoder_joint", 1}}},
      {{"encoder", "decoder_joint", "joint_noencproj_batched"},
       unbackedBatched,
       {{"encoder", 1}, {"decoder_joint", 1}, {"joint_noencproj_batched", 1}}},
      {{"encoder"}, {}, {{"encoder", 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.compiled));
    log->clear();
    MultilingualFolderContents contents;
    contents.compiled = row.compiled;
    load(contents, row.options);
    for (const auto& stem : kMultilingualStems) {
      // Stems missing from a row's map expect no warm-up prediction.
      const auto expected = row.predictions.contains(stem) ? row.predictions.at(stem) : 0;
      EXPECT_EQ(set.predictions(stem), expected) << stem;
    }
    // Every row's load completes its warm-up, whatever failed along the way.
    EXPECT_TRUE(logged(LogLevel::info, "Model warm-up complete"));
  }
  // The encoder's warm-up input: zeros of the encoder geometry, the default prompt.
  const auto call = set.scripts.at("encoder")->calls().front();
  // The warm-up encodes a zero mel of 128 bins by 121 frames, with mel_length 121, the default
  // prompt 101 and cache_len 1.
  EXPECT_EQ(call.inputs.multiArray("mel")->shape(), (std::vector<std::int64_t>{1, 128, 121}));
  EXPECT_EQ(call.inputs.multiArray("mel_length")->value(0), 121.0);
  EXPECT_EQ(call.inputs.multiArray("prompt_id")->value(0), 101.0);
  EXPECT_EQ(call.inputs.multiArray("cache_len")->value(0), 1.0);
}

TEST_F(MultilingualLoadingTest, AFolderWithoutMetadataFailsBeforeAnyModelAndKeepsThePreviousSet) {
  auto& recognizer = load();
  const auto previous = recognizer.models();
  MultilingualFolderContents contents;
  contents.metadata.reset();
  // A folder written with no metadata.json.
  const auto bare = writeFolder(contents);
  EXPECT_EQ(errorText([&] { recognizer.loadModels(bare); }),
            "ASR processing failed: metadata.json not found at " + (bare / "metadata.json").string() +
                ". The multilingual variant requires it for prompt_dictionary and lang_tag_token_ids.");
  // The metadata is checked before any model is loaded.
  for (const auto& stem : kMultilingualStems) EXPECT_EQ(set.loads(stem), 0) << stem;
  // The failed load leaves the earlier set installed and still usable.
  EXPECT_EQ(recognizer.models(), previous);
  EXPECT_NO_THROW(recognizer.requireReadyForAudio());
}

TEST_F(MultilingualLoadingTest, RefusedMetadataAndAMissingEncoderFailTheLoad) {
  MultilingualFolderContents refused;
  // A chunk_mel_frames of 0 is refused because it is below 1.
  refused.metadata = R"({"chunk_mel_frames": 0})";
  // A fresh recognizer with nothing loaded.
  make();
  EXPECT_EQ(errorText([&] { recognizer->loadModels(writeFolder(refused)); }),
            "ASR processing failed: Invalid metadata.json value for chunk_mel_frames: 0 is below 1");
  MultilingualFolderContents noEncoder;
  noEncoder.compiled = {"decoder_joint"};
  const auto folderWithoutEncoder = writeFolder(noEncoder);
  // The message names both the compiled and the packaged encoder it looked for.
  EXPECT_EQ(errorText([&] { recognizer->loadModels(folderWithoutEncoder); }),
            "ASR processing failed: Could not find encoder.mlmodelc or encoder.mlpackage in " +
                folderWithoutEncoder.string());
  // Neither failed load installs a model set.
  EXPECT_EQ(recognizer->models(), nullptr);
}

TEST_F(MultilingualLoadingTest, ATokenizerFailureComesAfterTheModelsAndInstallsNothing) {
  MultilingualFolderContents contents;
  contents.vocabulary.reset();
  make();
  // A missing vocabulary surfaces as a filesystem error rather than as an ASRError.
  EXPECT_THROW(recognizer->loadModels(writeFolder(contents)), std::filesystem::filesystem_error);
  // The tokenizer is read only after the models have loaded.
  EXPECT_EQ(set.loads("encoder"), 1);
  EXPECT_EQ(set.loads("joint"), 1);
  EXPECT_EQ(recognizer->models(), nullptr);
  // Nothing from the failed load is kept: models, config and readiness all stay at their defaults.
  EXPECT_EQ(recognizer->config(), NemotronMultilingualStreamingConfig());
  EXPECT_THROW(recognizer->requireReadyForAudio(), ASRError);
}

TEST_F(MultilingualLoadingTest, AnEncoderOnlyFolderLoadsButHasNoDecodePath) {
  MultilingualFolderContents contents;
  contents.compiled = {"encoder"};
  auto& recognizer = load(contents);
  EXPECT_EQ(heldModels(*recognizer.models()), (std::set<std::string>{"encoder"}));
  // The encoder alone gives no decode path, so the set loads but is not ready for audio.
  EXPECT_FALSE(recognizer.models()->hasDecodePath());
  // The config is installed even though audio is refused.
  EXPECT_EQ(recognizer.config().blankIdx, kMultilingualBlank);
  EXPECT_EQ(errorText([&] { recognizer.requireReadyForAudio(); }),
            "AsrManager not initialized. Call initialize() first.");
}

TEST_F(MultilingualLoadingTest, AReloadReplacesTheWholeSetAndAFailedOneKeepsIt) {
  MultilingualFolderContents full;
  full.compiled = {"encoder", "decoder", "joint", "decoder_joint_argmax", "joint_noencproj_batched"};
  auto& recognizer = load(full);
  // Prompt 7 is set by hand, to see whether the reload replaces it.
  recognizer.setPromptId(7);
  EXPECT_EQ(recognizer.jointNoEncProjBatchedK(), 4);

  MultilingualFolderContents fewer;
  fewer.compiled = {"encoder", "decoder_joint"};
  nlohmann::json metadata = multilingualMetadata();
  metadata["default_prompt_id"] = 0;
  // Without chunk_ms, the chunk length comes from chunk_mel_frames: 56 frames give 560 ms.
  metadata["chunk_mel_frames"] = 56;
  metadata.erase("chunk_ms");
  fewer.metadata = metadata.dump();
  const auto variant = writeFolder(fewer);
  recognizer.loadModels(variant);
  const auto reloaded = recognizer.models();
  EXPECT_EQ(heldModels(*reloaded), (std::set<std::string>{"encoder", "decoder_joint"}));
  EXPECT_EQ(reloaded->directory, variant);
  // K returns to 8 because the new folder has no batched joint.
  EXPECT_EQ(recognizer.jointNoEncProjBatchedK(), 8);
  EXPECT_EQ(recognizer.config().chunkMs, 560);
  // The new metadata's default prompt replaces the prompt set by hand.
  EXPECT_EQ(recognizer.promptId(), 0);
  // Options for the argmax model were dropped with the model.
  EXPECT_FALSE(recognizer.workspace()->decoderJointArgmaxPredictionOptions.has_value());

  MultilingualFolderContents broken = full;
  // A vocabulary of "[]" makes the load throw after its models are loaded.
  broken.vocabulary = "[]";
  EXPECT_THROW(recognizer.loadModels(writeFolder(broken)), std::exception);
  // The failed reload keeps the previous set, config and prompt.
  EXPECT_EQ(recognizer.models(), reloaded);
  EXPECT_EQ(recognizer.config().chunkMs, 560);
  EXPECT_EQ(recognizer.promptId(), 0);
}

}  // namespace
