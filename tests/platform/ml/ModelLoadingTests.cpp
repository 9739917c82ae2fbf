/*
 * Writes, compiles and loads model folders and checks the error raised for each kind of bad
 * folder. The writers lay out a folder with a coremldata.bin JSON manifest and the weight files it
 * lists. Model::load reads that manifest and checks its format, version and element types. It
 * checks each weight's size, SHA-256 and that its path stays inside the folder, then binds the
 * scripted backend named in the manifest. Model::compileModel turns an .mlpackage into a compiled
 * folder elsewhere. The fixture registers the "echo" script before every test because loading
 * looks the script up by name.
 */
#include "platform/ml/MLError.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ModelManifest.h"
#include "platform/ml/ScriptedModels.h"
#include "platform/ml/Sha256.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace platform::ml;
namespace fs = std::filesystem;

namespace {

struct Failure {
  MLError::Code code;
  std::string message;
};

// The action's result is ignored and only an MLError is caught, so any other exception propagates.
// When nothing is thrown, the test is marked failed and a placeholder io code is returned.
Failure failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const MLError& error) {
    return {error.code(), error.what()};
  }
  ADD_FAILURE() << "no MLError thrown";
  return {MLError::Code::io, ""};
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of the statement. trunc replaces any
  // earlier content.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

ModelDescription echoDescription() {
  ModelDescription description;
  ShapeConstraint enumerated{ShapeConstraint::Kind::enumerated, {{1, 4}, {1, 8}}, {}};
  ShapeConstraint ranges{ShapeConstraint::Kind::range, {}, {{1, 1}, {2, -1}}};
  description.inputs = {ModelDescription::arrayFeature("audio_signal", DataType::float32, {1, 4}, enumerated),
                        ModelDescription::arrayFeature("audio_length", DataType::int32, {1})};
  description.outputs = {ModelDescription::arrayFeature("encoder", DataType::float16, {1, 2}, ranges)};
  description.states = {ModelDescription::arrayState("cache", DataType::float32, {2, 3})};
  description.creatorDefinedMetadata = {{"config", "{\"chunk_size\": 8}"}};
  return description;
}

void registerEcho() {
  ScriptedModel model;
  model.description = echoDescription();
  model.predict = [](const ScriptedCall& call) {
    // The first length value is echoed into the encoder output and the function name is returned,
    // so tests can see what reached the script.
    MultiArray length = call.input("audio_length");
    return DictionaryFeatureProvider{{"encoder", MultiArray::fromValues({1, 2}, DataType::float16, {length.value(0), 0.5})},
                                     {"function", FeatureValue::string(call.functionName)}};
  };
  ScriptedModels::registerScript("echo", std::move(model));
}

class ModelLoading : public ::testing::Test {
protected:
  void SetUp() override { registerEcho(); }
  fs::path writeEcho(const std::string& name = "Echo.mlmodelc") {
    // The two weights are 1000 and 2 bytes long. The truncated, longer and changed-weight cases
    // below rely on these sizes.
    return writeScriptedModel(folder / name, "echo", echoDescription(),
                              {{"weights/weight.bin", std::string(1000, 'w'), {}}, {"vocab.json", "{}", {}}});
  }
  tolvane::test::TemporaryFolder folder;
};

}  // namespace

TEST_F(ModelLoading, AWrittenFolderLoadsWithItsDescriptionAndPredicts) {
  const fs::path path = writeEcho();
  EXPECT_TRUE(fs::is_regular_file(path / "coremldata.bin"));
  auto model = Model::load(path, {ComputeUnits::cpuAndNeuralEngine, true, std::nullopt});

  const ModelDescription& description = model->modelDescription();
  ASSERT_EQ(description.inputNames(), (std::vector<std::string>{"audio_signal", "audio_length"}));
  const auto& signal = *description.input("audio_signal")->multiArrayConstraint;
  EXPECT_EQ(signal.shapeConstraint.kind, ShapeConstraint::Kind::enumerated);
  EXPECT_EQ(signal.shapeConstraint.enumeratedShapes[1], (std::vector<int64_t>{1, 8}));
  const auto& encoder = *description.output("encoder")->multiArrayConstraint;
  EXPECT_EQ(encoder.dataType, DataType::float16);
  EXPECT_EQ(encoder.shapeConstraint.sizeRanges[1].upperBound, -1);
  ASSERT_EQ(description.states.size(), 1u);
  EXPECT_EQ(description.states[0].arrayConstraint.shape, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(description.creatorDefinedMetadata.at("config"), "{\"chunk_size\": 8}");
  EXPECT_EQ(model->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);

  State state = model->makeState();
  // The signal uses the second enumerated shape, [1,8], and length 8 comes back as encoder value
  // 8.
  auto outputs = model->prediction(DictionaryFeatureProvider{{"audio_signal", MultiArray({1, 8}, DataType::float32)},
                                                             {"audio_length", MultiArray::fromValues({1}, DataType::int32, {8})}},
                                   state);
  EXPECT_EQ(outputs.multiArray("encoder")->values(), (std::vector<double>{8, 0.5}));
  // Each load of the script is recorded, and back() is the load just made.
  const auto loads = ScriptedModels::find("echo")->loads();
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.back().computeUnits, ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(loads.back().allowLowPrecisionAccumulationOnGPU);
}

TEST_F(ModelLoading, MissingDamagedOrForeignFoldersAreClearErrors) {
  struct Case {
    const char* what;
    std::function<fs::path()> prepare;
    MLError::Code code;
    const char* messagePart;
  };
  // edit replaces the first occurrence of a text in the manifest. EXPECT_NE fails when the text is
  // absent, so a case cannot quietly run on an unedited manifest.
  const auto manifestOf = [](const fs::path& path) { return readFile(path / "coremldata.bin"); };
  const auto edit = [&](const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = manifestOf(path);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeFile(path / "coremldata.bin", text);
  };
  // Every case writes its own folder name, so cases do not disturb each other.
  const std::vector<Case> cases{
      {"nothing there", [&] { return folder / "Absent.mlmodelc"; }, MLError::Code::modelNotFound, "no compiled model"},
      {"a file", [&] { writeFile(folder / "File.mlmodelc", "x"); return folder / "File.mlmodelc"; },
       MLError::Code::invalidModel, "is not a folder"},
      {"no manifest", [&] { auto p = writeEcho("NoManifest.mlmodelc"); fs::remove(p / "coremldata.bin"); return p; },
       MLError::Code::invalidModel, "missing coremldata.bin"},
      {"not JSON", [&] { auto p = writeEcho("Garbage.mlmodelc"); writeFile(p / "coremldata.bin", "\x08\x01binary"); return p; },
       MLError::Code::invalidModel, "not a valid manifest"},
      {"another format", [&] { auto p = writeEcho("Format.mlmodelc"); edit(p, "tolvane-model", "other"); return p; },
       MLError::Code::invalidModel, "format"},
      {"another version", [&] { auto p = writeEcho("Version.mlmodelc"); edit(p, "\"version\": 1", "\"version\": 2"); return p; },
       MLError::Code::invalidModel, "version"},
      {"a bad element type", [&] { auto p = writeEcho("Type.mlmodelc"); edit(p, "\"int32\"", "\"int64\""); return p; },
       MLError::Code::invalidModel, "element type"},
      {"state strides that do not match its shape",
       [&] { auto p = writeEcho("Strides.mlmodelc"); edit(p, "\"name\": \"cache\"", "\"name\": \"cache\", \"strides\": [1]"); return p; },
       MLError::Code::invalidModel, "strides do not match its shape"},
      {"a backend that is not built in",
       [&] { auto p = writeEcho("Native.mlmodelc"); edit(p, "\"scripted\"", "\"./libmodel.so\""); return p; },
       MLError::Code::unsupportedBackend, "not built into this program"},
      {"a missing weight file", [&] { auto p = writeEcho("NoWeight.mlmodelc"); fs::remove(p / "weights/weight.bin"); return p; },
       MLError::Code::invalidModel, "\"weights/weight.bin\" of"},
      {"a truncated weight file",
       [&] { auto p = writeEcho("Short.mlmodelc"); fs::resize_file(p / "weights/weight.bin", 999); return p; },
       MLError::Code::invalidModel, "is truncated: 999 of 1000 bytes"},
      {"a longer weight file",
       [&] { auto p = writeEcho("Long.mlmodelc"); writeFile(p / "vocab.json", "{ }"); return p; },
       MLError::Code::invalidModel, "holds 3 bytes, not the 2 listed"},
      {"a changed weight file",
       [&] { auto p = writeEcho("Changed.mlmodelc"); writeFile(p / "weights/weight.bin", std::string(999, 'w') + "x"); return p; },
       MLError::Code::invalidModel, "does not match its SHA-256"},
      {"a weight path leaving the folder",
       [&] { auto p = writeEcho("Escape.mlmodelc"); edit(p, "\"weights/weight.bin\"", "\"../Echo.mlmodelc/weights/weight.bin\""); return p; },
       MLError::Code::invalidModel, "leaves the model folder"},
      {"a weight file linked outside",
       [&] {
         // The linked file has the listed size and content, so only the check on where the path
         // resolves can reject it.
         auto p = writeEcho("Linked.mlmodelc");
         writeFile(folder / "outside.bin", std::string(1000, 'w'));
         fs::remove(p / "weights/weight.bin");
         fs::create_symlink(folder / "outside.bin", p / "weights/weight.bin");
         return p;
       },
       MLError::Code::invalidModel, "leaves the model folder"},
      {"an unknown script", [&] { auto p = writeEcho("Script.mlmodelc"); edit(p, "\"echo\"", "\"nobody\""); return p; },
       MLError::Code::loadFailed, "no scripted model named 'nobody'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = c.prepare();
    // The loaded model is discarded; only the code and message of the thrown error are checked.
    const Failure failure = failureOf([&] { Model::load(path); });
    EXPECT_EQ(failure.code, c.code);
    EXPECT_NE(failure.message.find(c.messagePart), std::string::npos) << failure.message;
  }
}

TEST_F(ModelLoading, AMultifunctionModelLoadsTheNamedFunction) {
  ModelDescription padded = echoDescription();
  // A [2,3] state with strides {4,1} keeps each row of 3 elements in 4 slots.
  padded.states[0].strides = {4, 1};
  ModelManifest manifest = scriptedManifest("echo", padded);
  // The padded description is the default function "main". "prefill" takes only audio_length and
  // declares no states.
  manifest.defaultFunction = "main";
  ModelDescription prefill = echoDescription();
  prefill.inputs.resize(1);
  prefill.inputs[0] = ModelDescription::arrayFeature("audio_length", DataType::int32, {1});
  prefill.states.clear();
  manifest.functions["prefill"] = prefill;
  const fs::path path = writeCompiledModel(folder / "Multi.mlmodelc", manifest);

  auto main = Model::load(path);
  EXPECT_EQ(main->modelDescription().inputs.size(), 2u);
  ModelConfiguration configuration;
  configuration.functionName = "prefill";
  auto loaded = Model::load(path, configuration);
  EXPECT_EQ(loaded->modelDescription().inputNames(), (std::vector<std::string>{"audio_length"}));
  auto outputs = loaded->prediction(DictionaryFeatureProvider{{"audio_length", MultiArray::fromValues({1}, DataType::int32, {3})}});
  // The echo script returns the function it was called as, so "prefill" shows the configuration
  // chose the function.
  EXPECT_EQ(*outputs.featureValue("function")->stringValue(), "prefill");

  // The functions share states; the main function's is laid out padded.
  State state = main->makeState();
  EXPECT_EQ(state.buffer("cache").strides(), (std::vector<int64_t>{4, 1}));
  const DictionaryFeatureProvider length{{"audio_length", MultiArray::fromValues({1}, DataType::int32, {3})}};
  // prefill declares no state yet accepts the main function's state, because functions of one
  // model share states.
  EXPECT_NO_THROW(loaded->prediction(length, state));
  // A state made by prefill has no cache buffer, so main fails on it and names the missing buffer.
  State empty = loaded->makeState();
  std::string message;
  try {
    main->prediction(DictionaryFeatureProvider{{"audio_signal", MultiArray({1, 4}, DataType::float32)},
                                               {"audio_length", MultiArray::fromValues({1}, DataType::int32, {4})}},
                     empty);
  } catch (const MLError& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("no buffer 'cache'"), std::string::npos) << message;
  configuration.functionName = "decode";
  // A function name that the manifest does not list fails the load.
  EXPECT_EQ(failureOf([&] { Model::load(path, configuration); }).code, MLError::Code::loadFailed);
}

TEST_F(ModelLoading, APackageCompilesIntoATemporaryCompiledModel) {
  const fs::path package = writeModelPackage(folder / "Preprocessor.mlpackage", scriptedManifest("echo", echoDescription()),
                                             {{"weights/weight.bin", "abc", {}}});
  EXPECT_TRUE(fs::is_regular_file(package / "Manifest.json"));
  const fs::path compiled = Model::compileModel(package);
  EXPECT_EQ(compiled.filename(), "Preprocessor.mlmodelc");
  EXPECT_NE(compiled.parent_path(), package.parent_path());
  const ModelManifest manifest = ModelManifest::fromJson(readFile(compiled / "coremldata.bin"), "compiled");
  ASSERT_EQ(manifest.weights.size(), 1u);
  EXPECT_EQ(manifest.weights[0].size, 3u);
  EXPECT_EQ(manifest.weights[0].sha256, sha256Hex("abc"));
  // A fixed digest checks sha256Hex itself, not just that it agrees with the manifest.
  EXPECT_EQ(manifest.weights[0].sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_NO_THROW(Model::load(compiled));
  fs::remove_all(compiled.parent_path());

  // Compiling checks the package's listed weights, so a missing weight fails with invalidModel,
  // not at load time.
  fs::remove(package / "weights/weight.bin");
  EXPECT_EQ(failureOf([&] { Model::compileModel(package); }).code, MLError::Code::invalidModel);
  EXPECT_EQ(failureOf([&] { Model::compileModel(folder / "Absent.mlpackage"); }).code, MLError::Code::modelNotFound);
  ModelManifest foreign = scriptedManifest("echo", echoDescription());
  // A backend the program does not build in is refused at compile time already.
  foreign.backend = "onnx";
  const fs::path other = writeModelPackage(folder / "Foreign.mlpackage", foreign);
  EXPECT_EQ(failureOf([&] { Model::compileModel(other); }).code, MLError::Code::unsupportedBackend);
}

TEST_F(ModelLoading, TheWriterReplacesAFolderWholeAndRefusesUnsafePaths) {
  const fs::path path = writeEcho();
  writeFile(path / "stale.bin", "old");
  // The rewrite lists no weights. Both the stale file and the earlier weights folder must be gone,
  // so the writer replaces the whole folder rather than merging into it.
  writeScriptedModel(path, "echo", echoDescription());
  EXPECT_FALSE(fs::exists(path / "stale.bin"));
  EXPECT_FALSE(fs::exists(path / "weights"));
  EXPECT_NO_THROW(Model::load(path));

  const Failure failure = failureOf(
      [&] { writeScriptedModel(folder / "Bad.mlmodelc", "echo", echoDescription(), {{"../evil.bin", "x", {}}}); });
  EXPECT_EQ(failure.code, MLError::Code::invalidModel);
  EXPECT_FALSE(fs::exists(folder / "evil.bin"));
  EXPECT_FALSE(fs::exists(folder / "Bad.mlmodelc"));
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
  }
}

TEST(ModelManifestPaths, OnlyPlainRelativePathsAreSafe) {
  // "..a/b" is safe because ".." is only a prefix of a name, not a parent component.
  for (const char* safe : {"weights/weight.bin", "a", "a/b/c.bin", "..a/b"}) {
    EXPECT_TRUE(ModelManifest::isSafeRelativePath(safe)) << safe;
  }
  // Refused paths include the empty path, absolute paths, parent components, empty components such
  // as "a//b" and a trailing "/", and "." components.
  for (const char* unsafe : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "./a", "a/", "a/."}) {
    EXPECT_FALSE(ModelManifest::isSafeRelativePath(unsafe)) << unsafe;
  }
}
