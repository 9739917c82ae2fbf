// The Canary model set: precisions, the presence check, loading with each
// model's compute units (packages compiled on the fly), and downloads from
// the loopback hub, forced ones included.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Canary/CanaryModels.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "tests/TessaroAudio/ASR/Canary/ScriptedCanaryModels.h"
#include "tests/support/ErrorText.h"

#include <set>

using namespace tessaro;
using tolvane::test::errorText;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// The tests count hub requests under this repository name, so it has to be the repository the
// download code asks for.
const std::string canaryRepo = "TessaroInference/canary-1b-v2-coreml";

// Collects the path of every file and folder below `folder`, relative and with forward slashes, so
// two snapshots of a tree compare as plain sets. A missing folder gives an empty set rather than
// throwing.
std::set<std::string> entriesBelow(const fs::path& folder) {
  std::set<std::string> entries;
  if (!fs::exists(folder)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries.insert(fs::relative(entry.path(), folder).generic_string());
  return entries;
}

TEST(CanaryPrecisionTests, RawValuesFileNamesAndComputeUnits) {
  const struct {
    CanaryPrecision precision;
    const char* raw;
    const char* encoder;
    const char* decoder;
    ml::ComputeUnits units;
  } cases[] = {
      {CanaryPrecision::int4, "int4", "EncoderInt4", "DecoderInt4", ml::ComputeUnits::cpuAndNeuralEngine},
      {CanaryPrecision::fp16, "fp16", "Encoder", "Decoder", ml::ComputeUnits::cpuAndNeuralEngine},
      {CanaryPrecision::int8, "int8", "EncoderInt8", "DecoderInt8", ml::ComputeUnits::cpuOnly},
  };
  // `index` walks `allCanaryPrecisions` in step with `cases`, so the test also pins the list's
  // order: int4, fp16, int8.
  std::size_t index = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(allCanaryPrecisions[index++], c.precision);
    EXPECT_EQ(rawValue(c.precision), c.raw);
    EXPECT_EQ(canaryPrecisionFromRawValue(c.raw), c.precision);
    EXPECT_EQ(encoderBaseName(c.precision), c.encoder);
    EXPECT_EQ(decoderBaseName(c.precision), c.decoder);
    EXPECT_EQ(computeUnits(c.precision), c.units);
  }
  // Parsing is exact: a different case, a trailing space, the empty string and an unknown width
  // all give nullopt.
  for (const char* text : {"INT8", "int16", "", "fp16 ", "Int4"})
    EXPECT_EQ(canaryPrecisionFromRawValue(text), std::nullopt) << text;
}

// Application support is unknown: the temporary folder takes its place.
class NoApplicationSupport final : public platform::Folders {
public:
  // An empty path stands for unknown application support, which the root test below expects to
  // send `modelsRootDirectory` to `temporary()`.
  fs::path applicationSupport() const override { return {}; }
  // Each other folder gets its own one-letter root, so picking the wrong one would show in the
  // expected path.
  fs::path caches() const override { return "/c"; }
  fs::path configuration() const override { return "/k"; }
  fs::path temporary() const override { return "/t"; }
  fs::path resources() const override { return "/r"; }
};

TEST(CanaryModelsRootTests, ApplicationSupportOrTheTemporaryFolder) {
  // The result is the folders' application support location with "TessaroAudio/Models" appended;
  // for `RootedFolders("/x")` that is "/x/share/TessaroAudio/Models".
  EXPECT_EQ(CanaryModels::modelsRootDirectory(platform::RootedFolders("/x")), fs::path("/x/share/TessaroAudio/Models"));
  EXPECT_EQ(CanaryModels::modelsRootDirectory(NoApplicationSupport()), fs::path("/t/TessaroAudio/Models"));
}

// Builds on `HubTest`, whose `hub`, `folder`, `read`, `write` and `logged` are used throughout.
class CanaryModelsTests : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // All three precisions go into one published folder, so the hub serves every precision plus
    // "vocab.json". `writeFolder` registers scripts only on the rig's first call, so every
    // published manifest names the fixture rig's scripts. That is why downloaded models later
    // record their loads on `rig`.
    for (auto precision : allCanaryPrecisions) rig.writeFolder(published.path(), precision);
    publish();
  }

  // Only regular files are added, each under its path relative to the published folder, such as
  // "EncoderInt4.mlmodelc/coremldata.bin".
  void publish() {
    for (const auto& entry : fs::recursive_directory_iterator(published.path()))
      if (entry.is_regular_file())
        hub.addFile(canaryRepo, fs::relative(entry.path(), published.path()).generic_string(), read(entry.path()));
  }

  // Counts the requests the hub saw for one file of the repository, named the same relative way as
  // in `publish`.
  std::size_t requestsFor(const std::string& file) {
    return hub.requestsFor(tolvane::test::FakeHub::filePath(canaryRepo, file)).size();
  }

  test::canary::Rig rig;
  tolvane::test::TemporaryFolder published;
  platform::RootedFolders folders{folder.path()};
  // Matches what `modelsRootDirectory` gives for `RootedFolders` on the fixture folder, as the
  // root test shows.
  fs::path root = folder.path() / "share" / "TessaroAudio" / "Models";
  fs::path models = root / "canary-1b-v2";
};

TEST_F(CanaryModelsTests, PresenceCountsTheFiveCompiledNamesOfThePrecision) {
  rig.writeFolder(models, CanaryPrecision::int8);
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::int8));
  EXPECT_FALSE(CanaryModels::modelsExist(models, CanaryPrecision::fp16));
  // Presence looks only at the folder itself, not at subfolders, so the parent of a complete set
  // counts as absent.
  EXPECT_FALSE(CanaryModels::modelsExist(root, CanaryPrecision::int8));

  // Whatever an entry holds, its name is enough.
  const fs::path bare = folder.path() / "bare";
  // The fp16 set's five entries are these four compiled names plus "vocab.json"; bare directories
  // with no model inside are enough.
  for (const char* name : {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "Projection.mlmodelc"})
    fs::create_directories(bare / name);
  write(bare / "vocab.json", "");
  EXPECT_TRUE(CanaryModels::modelsExist(bare, CanaryPrecision::fp16));
  fs::remove(bare / "vocab.json");
  // Removing only the vocabulary makes the set absent, so "vocab.json" is one of the five names.
  EXPECT_FALSE(CanaryModels::modelsExist(bare, CanaryPrecision::fp16));

  // Packages load but do not count as present.
  const fs::path packages = folder.path() / "packages";
  rig.writeFolder(packages, CanaryPrecision::int4, {"Preprocessor", "EncoderInt4", "DecoderInt4", "Projection"});
  // Presence counts only ".mlmodelc" entries, yet `load` still accepts the same models written as
  // ".mlpackage".
  EXPECT_FALSE(CanaryModels::modelsExist(packages, CanaryPrecision::int4));
  EXPECT_NO_THROW(CanaryModels::load(packages, CanaryPrecision::int4));
}

TEST_F(CanaryModelsTests, EachModelLoadsOnItsOwnComputeUnits) {
  for (auto precision : allCanaryPrecisions) {
    SCOPED_TRACE(std::string(rawValue(precision)));
    // Each pass rewrites the same folder, and the vocabulary stays the same across passes.
    rig.writeFolder(models, precision);
    // Clearing the records makes `loads().at(0)` this pass's load rather than an earlier
    // precision's.
    for (const auto& script : {rig.preprocessor, rig.encoder, rig.decoder, rig.projection}) script->clearRecords();
    const CanaryModels loaded = CanaryModels::load(models, precision);
    ASSERT_TRUE(loaded.preprocessor && loaded.encoder && loaded.decoder && loaded.projection && loaded.tokenizer);
    // The preprocessor always runs on the CPU and the projection always on CPU and Neural Engine;
    // only the encoder and decoder follow the precision.
    EXPECT_EQ(rig.preprocessor->loads().at(0).computeUnits, ml::ComputeUnits::cpuOnly);
    EXPECT_EQ(rig.encoder->loads().at(0).computeUnits, computeUnits(precision));
    EXPECT_EQ(rig.decoder->loads().at(0).computeUnits, computeUnits(precision));
    EXPECT_EQ(rig.projection->loads().at(0).computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
    for (const auto& script : {rig.preprocessor, rig.encoder, rig.decoder, rig.projection})
      EXPECT_FALSE(script->loads().at(0).allowLowPrecisionAccumulationOnGPU);
    // Token 401 is "▁morning" only in the rig's "vocab.json", so this shows the tokenizer was read
    // from the folder.
    EXPECT_EQ(loaded.tokenizer->piece(401), "\u2581morning");
    EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Canary (encoder/decoder: " + std::string(rawValue(precision)) + ")"));
  }
}

TEST_F(CanaryModelsTests, APackageIsCompiledAtEveryLoadAndTheFolderStaysAsItWas) {
  rig.writeFolder(models, CanaryPrecision::fp16, {"Preprocessor"});
  const auto before = entriesBelow(models);
  const auto temporaryBefore = entriesBelow(platform::XdgFolders::shared().temporary());
  for (int load = 0; load < 2; ++load) {
    const CanaryModels loaded = CanaryModels::load(models, CanaryPrecision::fp16);
    EXPECT_TRUE(loaded.preprocessor);
  }
  // Two recorded loads mean the package was compiled at each load, not reused from an earlier
  // compile.
  EXPECT_EQ(rig.preprocessor->loads().size(), 2u);
  EXPECT_EQ(entriesBelow(models), before);
  // The compile leaves no new entry in the models folder or in the temporary folder.
  EXPECT_EQ(entriesBelow(platform::XdgFolders::shared().temporary()), temporaryBefore);
}

TEST_F(CanaryModelsTests, AMissingModelStopsTheLoadAtItsOwnStep) {
  // Cases follow the load order: preprocessor, encoder, decoder, projection. `loadsBefore` is how
  // many models load before the missing one; for a missing DecoderInt8 that is 2.
  const struct {
    CanaryPrecision precision;
    const char* removed;
    const char* message;
    std::size_t loadsBefore;  // models loaded before the failing one
  } cases[] = {
      {CanaryPrecision::int4, "Preprocessor", "ASR processing failed: Canary model not found: Preprocessor", 0},
      {CanaryPrecision::int4, "EncoderInt4", "ASR processing failed: Canary model not found: EncoderInt4", 1},
      {CanaryPrecision::int8, "DecoderInt8", "ASR processing failed: Canary model not found: DecoderInt8", 2},
      {CanaryPrecision::fp16, "Projection", "ASR processing failed: Canary model not found: Projection", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    // A fresh rig per case keeps the load counts at zero at the start and apart from the fixture
    // rig's.
    test::canary::Rig fresh;
    const fs::path set = folder.path() / (std::string("set-") + c.removed);
    fresh.writeFolder(set, c.precision);
    fs::remove_all(set / (std::string(c.removed) + ".mlmodelc"));
    try {
      CanaryModels::load(set, c.precision);
      ADD_FAILURE() << "loaded without " << c.removed;
    } catch (const ASRError& error) {
      EXPECT_EQ(error.kind(), ASRError::Kind::processingFailed);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Sums the loads across all four scripts. A missing model must throw before any later model is
    // loaded.
    const std::size_t loaded = fresh.preprocessor->loads().size() + fresh.encoder->loads().size() +
                               fresh.decoder->loads().size() + fresh.projection->loads().size();
    EXPECT_EQ(loaded, c.loadsBefore);
  }
}

TEST_F(CanaryModelsTests, AnUnreadableVocabularyFailsTheLoad) {
  rig.writeFolder(models, CanaryPrecision::int4);
  fs::remove(models / "vocab.json");
  // Vocabulary failures come out as the filesystem or JSON library's own exceptions, not as
  // `ASRError`.
  EXPECT_THROW(CanaryModels::load(models, CanaryPrecision::int4), fs::filesystem_error);
  write(models / "vocab.json", "{\"1\": ");
  EXPECT_THROW(CanaryModels::load(models, CanaryPrecision::int4), nlohmann::json::parse_error);
}

TEST_F(CanaryModelsTests, APresentSetIsReturnedWithoutAnyRequest) {
  rig.writeFolder(models, CanaryPrecision::int8);
  int progressCalls = 0;
  EXPECT_EQ(CanaryModels::download(CanaryPrecision::int8, false, [&](const DownloadProgress&) { ++progressCalls; }, {},
                                   folders),
            models);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_EQ(progressCalls, 0);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Canary models already present at: " + models.string()));
}

TEST_F(CanaryModelsTests, AMissingPrecisionIsFetchedBesideTheOthers) {
  rig.writeFolder(models, CanaryPrecision::int8);
  // A file of the user's own inside another precision's model must survive fetching a different
  // precision.
  write(models / "EncoderInt8.mlmodelc" / "mine.txt", "kept");
  EXPECT_EQ(CanaryModels::download(CanaryPrecision::fp16, false, {}, {}, folders), models);
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::fp16));
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::int8));
  EXPECT_EQ(read(models / "EncoderInt8.mlmodelc" / "mine.txt"), "kept");
  EXPECT_EQ(requestsFor("Encoder.mlmodelc/coremldata.bin"), 1u);
  // Only the requested precision's models are fetched: fp16's "Encoder" once, int4's "EncoderInt4"
  // never.
  EXPECT_EQ(requestsFor("EncoderInt4.mlmodelc/coremldata.bin"), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading Canary models (fp16) from HuggingFace..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully downloaded Canary models"));
  EXPECT_NO_THROW(CanaryModels::load(models, CanaryPrecision::fp16));
}

TEST_F(CanaryModelsTests, AForcedDownloadFetchesEveryFileAfresh) {
  // Without a folder at all.
  EXPECT_EQ(CanaryModels::download(CanaryPrecision::int4, true, {}, {}, folders), models);
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::int4));

  // Over a complete folder: the precision's files are fetched again and
  // replace the old ones; another precision's files stay.
  rig.writeFolder(models, CanaryPrecision::int8);
  write(models / "vocab.json", "{}");
  // A stale file inside the model folder must vanish, so a forced fetch replaces the folder rather
  // than merging into it.
  write(models / "EncoderInt4.mlmodelc" / "stale.bin", "old");
  // Taken as a baseline, since the first forced download already requested this file once.
  const std::size_t before = requestsFor("EncoderInt4.mlmodelc/coremldata.bin");
  EXPECT_EQ(CanaryModels::download(CanaryPrecision::int4, true, {}, {}, folders), models);
  EXPECT_EQ(requestsFor("EncoderInt4.mlmodelc/coremldata.bin"), before + 1);
  EXPECT_FALSE(fs::exists(models / "EncoderInt4.mlmodelc" / "stale.bin"));
  EXPECT_EQ(read(models / "vocab.json"), test::canary::vocabularyJson());
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::int8));
  // Beside "Models", nothing is left under "share/TessaroAudio", so no staging folder outlives the
  // download.
  for (const auto& entry : fs::directory_iterator(root.parent_path()))
    EXPECT_EQ(entry.path().filename(), "Models") << "left behind: " << entry.path();
  EXPECT_NO_THROW(CanaryModels::load(models, CanaryPrecision::int4));
}

TEST_F(CanaryModelsTests, AFailedForcedDownloadKeepsTheOldFiles) {
  rig.writeFolder(models, CanaryPrecision::int4);
  write(models / "vocab.json", "{\"5\": \"mine\"}");
  const auto before = entriesBelow(models);
  // A 404 for one of int4's decoder files makes the forced download fail partway through.
  hub.script(tolvane::test::FakeHub::filePath(canaryRepo, "DecoderInt4.mlmodelc/weights/weight.bin"),
             tolvane::test::FakeHub::status(404));
  EXPECT_THROW(CanaryModels::download(CanaryPrecision::int4, true, {}, {}, folders), DownloadError);
  // The failure leaves the old tree exactly as it was, and the next lines check that the user's
  // vocabulary survives and the old set still loads.
  EXPECT_EQ(entriesBelow(models), before);
  EXPECT_EQ(read(models / "vocab.json"), "{\"5\": \"mine\"}");
  for (const auto& entry : fs::directory_iterator(root.parent_path()))
    EXPECT_EQ(entry.path().filename(), "Models") << "left behind: " << entry.path();
  EXPECT_NO_THROW(CanaryModels::load(models, CanaryPrecision::int4));
}

TEST_F(CanaryModelsTests, DownloadAndLoadGivesAWorkingSet) {
  const CanaryModels loaded = CanaryModels::downloadAndLoad(CanaryPrecision::int8, {}, {}, folders);
  EXPECT_TRUE(CanaryModels::modelsExist(models, CanaryPrecision::int8));
  // Int8's encoder was downloaded and loaded on CPU only, recorded on the fixture rig because the
  // published manifests name its scripts.
  EXPECT_EQ(rig.encoder->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(loaded.tokenizer->piece(400), "\u2581Good");
}

TEST_F(CanaryModelsTests, OfflineTheDownloadFailsAndTouchesNothing) {
  HFClient::setOfflineMode(true);
  // In offline mode the download throws `DownloadError` before sending any request.
  EXPECT_THROW(CanaryModels::download(CanaryPrecision::int4, false, {}, {}, folders), DownloadError);
  EXPECT_EQ(hub.requestCount(), 0u);
}

}  // namespace
