// Model bundles of a multilingual folder: a compiled bundle used as it is, a
// package compiled once and cached beside itself, a folder where the cache
// cannot be made (warned, compiled again next time), neither (the exact
// message); the compute-unit words; output backings never made for loop-back
// or flexible outputs.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelBundles.h"

#include "platform/log/SystemLog.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::NemotronMultilingualModelBundles;
namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// Makes `folder` read-only for this thread for the life of the object: its
// mode loses every write bit, and the thread gives up the capabilities that
// let a superuser write anyway (capabilities belong to the thread, so the
// rest of the program keeps them).
class ReadOnlyFolder {
public:
  // Write bits are removed before capabilities are dropped. The destructor restores the
  // capabilities first, so CAP_FOWNER is back when it puts the mode back.
  explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Version 3 splits the capability bits over two data structs, which is why saved_ has two
    // entries.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    // The state is read before anything is dropped so the destructor can put back exactly what the
    // thread had.
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // Only effective bits are cleared and the permitted set is kept, which lets the destructor
    // raise them again. All three capabilities are numbered below 32, so they live in the first
    // word.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, reduced);
  }
  ~ReadOnlyFolder() {
    syscall(SYS_capset, &header_, saved_);
    // Only the owner's write bit is added back, not the group and others bits the constructor
    // removed.
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
  fs::path folder_;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

// Each test starts with log entries captured, AppLogger's console output sent to /dev/null, and a
// scripted model "bundles-encoder" registered.
class NemotronMultilingualModelBundlesTest : public testing::Test {
protected:
  void SetUp() override {
    // The capturing sink lets tests count messages by level and prefix; TearDown detaches it.
    platform::setSystemLog(log);
    nullConsole = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The previous descriptor is kept so TearDown can restore it. It starts at 2 in case SetUp
    // never reaches this line.
    previousConsole = AppLogger::setConsoleDescriptor(nullConsole);
    ml::ScriptedModel model;
    model.description.inputs = {ml::ModelDescription::arrayFeature("x", ml::DataType::float32, {1})};
    model.description.outputs = {ml::ModelDescription::arrayFeature("y", ml::DataType::float32, {1})};
    // predict returns input x as output y, so a compiled bundle can be loaded and run.
    model.predict = [](const ml::ScriptedCall& call) { return ml::DictionaryFeatureProvider{{"y", call.input("x")}}; };
    ml::ScriptedModels::registerScript("bundles-encoder", model);
  }

  void TearDown() override {
    AppLogger::setConsoleDescriptor(previousConsole);
    ::close(nullConsole);
    platform::setSystemLog(nullptr);
  }

  // The manifest names the registered script, so compiling and loading the package runs the echo
  // model.
  void writePackage(const fs::path& package) {
    ml::writeModelPackage(package, ml::scriptedManifest("bundles-encoder",
                                                        ml::ScriptedModels::find("bundles-encoder")->model().description));
  }

  // rfind(prefix, 0) matches only at position 0, so this counts the messages of that level that
  // start with the prefix.
  std::size_t count(platform::LogLevel level, const std::string& prefix) const {
    std::size_t found = 0;
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message.rfind(prefix, 0) == 0) ++found;
    return found;
  }

  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  const AppLogger logger{"NemotronMultilingualStreaming"};

private:
  int nullConsole = -1;
  int previousConsole = 2;
};

// An existing .mlmodelc folder, even an empty one, is returned by both functions as it stands, and
// nothing is logged.
TEST_F(NemotronMultilingualModelBundlesTest, ACompiledBundleIsUsedWithoutLookingAtItOrThePackage) {
  fs::create_directories(folder / "encoder.mlmodelc");
  EXPECT_EQ(locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger),
            folder / "encoder.mlmodelc");
  EXPECT_EQ(locateOptionalModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger),
            folder / "encoder.mlmodelc");
  EXPECT_TRUE(log->entries().empty());
}

// The first call compiles and logs once, and the prediction shows the bundle loads and runs. The
// second call finds the cached .mlmodelc, so the count of "Compiling " stays at 1.
TEST_F(NemotronMultilingualModelBundlesTest, APackageIsCompiledOnceAndCachedBesideIt) {
  writePackage(folder / "encoder.mlpackage");
  const fs::path first = locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger);
  EXPECT_EQ(first, folder / "encoder.mlmodelc");
  EXPECT_EQ(count(platform::LogLevel::info, "Compiling encoder.mlpackage to .mlmodelc (first run only)..."), 1u);
  ml::Model::load(first)->prediction(ml::DictionaryFeatureProvider{
      {"x", ml::MultiArray::fromValues({1}, ml::DataType::float32, {2.0})}});
  // Nothing but the package and its compiled copy: no temporary copy left beside them.
  std::set<std::string> names;
  // Listing the folder shows only the two names, so compiling leaves no temporary entry beside
  // them.
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"encoder.mlmodelc", "encoder.mlpackage"}));

  EXPECT_EQ(locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger), first);
  EXPECT_EQ(count(platform::LogLevel::info, "Compiling "), 1u);
}

TEST_F(NemotronMultilingualModelBundlesTest, InAFolderThatCannotBeWrittenTheCompiledBundleIsUsedAndCompiledAgain) {
  writePackage(folder / "encoder.mlpackage");
  fs::path first;
  fs::path second;
  {
    const ReadOnlyFolder readOnly(folder.path());
    // If a folder can still be made, this thread can still write despite the dropped capabilities.
    // The probe is then removed and the test skipped, since its expectations would not hold.
    if (::mkdir((folder / "probe").c_str(), 0700) == 0) {
      fs::remove(folder / "probe");
      GTEST_SKIP() << "this process cannot give up writing to a folder";
    }
    // Both calls run while the folder is read-only; the scope ends before the checks so the mode
    // and capabilities are restored.
    first = locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger);
    second = locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger);
  }
  // Each call compiles to a new path outside the folder and warns, so the folder keeps only the
  // package. The info and warning counts are both 2.
  EXPECT_NE(first.parent_path(), folder.path());
  EXPECT_TRUE(fs::exists(first / "coremldata.bin"));
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(folder / "encoder.mlmodelc"));
  EXPECT_EQ(count(platform::LogLevel::warning, "Could not cache compiled model next to .mlpackage ("), 2u);
  EXPECT_TRUE(log->contains("); using temp path."));
  EXPECT_EQ(count(platform::LogLevel::info, "Compiling "), 2u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  // The compiled copies lie outside the temporary folder, so their parent folders are removed
  // here.
  fs::remove_all(first.parent_path());
  fs::remove_all(second.parent_path());
}

// A required asset fails with a message naming both forms and the folder. An optional one gives
// nullopt. Neither case logs anything.
TEST_F(NemotronMultilingualModelBundlesTest, NeitherFormFailsForARequiredAssetAndIsAbsentForAnOptionalOne) {
  EXPECT_EQ(errorText([&] { locateModelBundle(folder.path(), "encoder.mlmodelc", "encoder.mlpackage", logger); }),
            "ASR processing failed: Could not find encoder.mlmodelc or encoder.mlpackage in " + folder.path().string());
  EXPECT_EQ(locateOptionalModelBundle(folder.path(), "joint.mlmodelc", "joint.mlpackage", logger), std::nullopt);
  EXPECT_TRUE(log->entries().empty());
}

// Matching ignores case (cpu_and_ne, Cpu_Only) and takes CPU for CPU_ONLY, and the info line shows
// the word upper-cased. Unknown words, including the empty string and " ALL" with its leading
// space, are warned about and leave the base untouched. An unset variable leaves the base
// silently.
TEST_F(NemotronMultilingualModelBundlesTest, ComputeUnitWordsOverrideTheBaseOrAreWarnedAbout) {
  ml::ModelConfiguration base;
  base.computeUnits = ml::ComputeUnits::cpuAndNeuralEngine;
  base.allowLowPrecisionAccumulationOnGPU = true;
  base.functionName = "main";
  struct Row {
    std::optional<std::string> value;
    std::optional<ml::ComputeUnits> units;  // nullopt: the base, warned about when set
    std::string line;
  };
  const Row rows[] = {
      {"cpu_and_ne", ml::ComputeUnits::cpuAndNeuralEngine, "TESSAROAUDIO_ENCODER_CU=CPU_AND_NE \u2192 MLComputeUnits.3"},
      {"CPU", ml::ComputeUnits::cpuOnly, "TESSAROAUDIO_ENCODER_CU=CPU \u2192 MLComputeUnits.0"},
      {"Cpu_Only", ml::ComputeUnits::cpuOnly, "TESSAROAUDIO_ENCODER_CU=CPU_ONLY \u2192 MLComputeUnits.0"},
      {"cpu_and_gpu", ml::ComputeUnits::cpuAndGPU, "TESSAROAUDIO_ENCODER_CU=CPU_AND_GPU \u2192 MLComputeUnits.1"},
      {"all", ml::ComputeUnits::all, "TESSAROAUDIO_ENCODER_CU=ALL \u2192 MLComputeUnits.2"},
      {"GPU", std::nullopt, "Unknown value for TESSAROAUDIO_ENCODER_CU: GPU; ignoring"},
      {"", std::nullopt, "Unknown value for TESSAROAUDIO_ENCODER_CU: ; ignoring"},
      {" ALL", std::nullopt, "Unknown value for TESSAROAUDIO_ENCODER_CU:  ALL; ignoring"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value.value_or("(unset)"));
    // The log is cleared per row, so each count sees only that row's messages.
    log->clear();
    platform::MapEnvironment environment;
    if (row.value) environment.set("TESSAROAUDIO_ENCODER_CU", *row.value);
    const auto chosen = computeUnitOverride("TESSAROAUDIO_ENCODER_CU", base, logger, environment);
    // A recognised word yields a fresh configuration with only the compute units set: the base's
    // low-precision flag and function name are dropped.
    if (row.units) {
      EXPECT_EQ(chosen.computeUnits, *row.units);
      // A fresh default configuration: nothing else of the base comes along.
      EXPECT_FALSE(chosen.allowLowPrecisionAccumulationOnGPU);
      EXPECT_EQ(chosen.functionName, std::nullopt);
      EXPECT_EQ(count(platform::LogLevel::info, row.line), 1u);
    } else {
      EXPECT_EQ(chosen.computeUnits, base.computeUnits);
      EXPECT_TRUE(chosen.allowLowPrecisionAccumulationOnGPU);
      // An unrecognised word logs exactly one warning; an unset variable logs nothing.
      EXPECT_EQ(log->entries().size(), row.value ? 1u : 0u);
      if (row.value) {
        EXPECT_EQ(count(platform::LogLevel::warning, row.line), 1u);
      }
    }
  }
}

// Of eleven outputs only logits and token_id get backings, each with the declared shape and type.
// The six loop-back names are skipped, as are the zero-sized, the shapeless and the
// range-constrained outputs.
TEST_F(NemotronMultilingualModelBundlesTest, OnlyFixedShapedOutputsThatAreNotFedBackGetABacking) {
  using ml::DataType;
  using ml::ModelDescription;
  ml::ScriptedModel model;
  model.description.outputs = {
      ModelDescription::arrayFeature("logits", DataType::float16, {1, 4, 1, 9}),
      ModelDescription::arrayFeature("token_id", DataType::int32, {1}),
      ModelDescription::arrayFeature("h_out", DataType::float32, {2, 1, 8}),
      ModelDescription::arrayFeature("c_out", DataType::float32, {2, 1, 8}),
      ModelDescription::arrayFeature("cache_channel_out", DataType::float32, {1, 2}),
      ModelDescription::arrayFeature("cache_time_out", DataType::float32, {1, 2}),
      ModelDescription::arrayFeature("cache_len_out", DataType::int32, {1}),
      ModelDescription::arrayFeature("mel_cache_out", DataType::float32, {1, 2}),
      ModelDescription::arrayFeature("empty", DataType::float32, {1, 0}),
      ModelDescription::arrayFeature("unfixed", DataType::float32, {}),
      ModelDescription::arrayFeature("flexible", DataType::float32, {1, 4},
                                     {ml::ShapeConstraint::Kind::range, {}, {{1, 1}, {1, 8}}}),
  };
  model.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  ml::ScriptedModels::registerScript("bundles-outputs", model);
  const auto options = makePredictionOptions(ml::ScriptedModels::makeModel("bundles-outputs"));
  ASSERT_TRUE(options.has_value());
  ASSERT_EQ(options->outputBackings.size(), 2u);
  const auto& logits = options->outputBackings.at("logits");
  EXPECT_EQ(logits.shape(), (std::vector<std::int64_t>{1, 4, 1, 9}));
  EXPECT_EQ(logits.dataType(), DataType::float16);
  EXPECT_EQ(options->outputBackings.at("token_id").dataType(), DataType::int32);
  for (const auto& name : {"h_out", "c_out", "cache_channel_out", "cache_time_out", "cache_len_out", "mel_cache_out"})
    EXPECT_TRUE(loopbackOutputNames().contains(std::string(name))) << name;
  // The loop-back list is exactly these six names.
  EXPECT_EQ(loopbackOutputNames().size(), 6u);

  // With the first two outputs removed, no output is eligible, and the result is no options at all
  // rather than empty backings. A null model gives none either.
  model.description.outputs.erase(model.description.outputs.begin(), model.description.outputs.begin() + 2);
  ml::ScriptedModels::registerScript("bundles-loopback", model);
  EXPECT_FALSE(makePredictionOptions(ml::ScriptedModels::makeModel("bundles-loopback")).has_value());
  EXPECT_FALSE(makePredictionOptions(nullptr).has_value());
}

}  // namespace
