/*
 * Tests the Kokoro ANE cache migration. It scans the English variant's CoreML bundles for the
 * flexible-shape marker in model.mil and moves each unmarked bundle aside under a backup suffix.
 * It then downloads replacements from the hub, verifies them and deletes the backups. The tests
 * cover an untouched cache, recovery from leftover backups, rollback after a bad download or a
 * failing move, and bundles that are symbolic links. Each test builds a fake cache in the
 * fixture's folder and serves files from the fixture's hub.
 */
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizModelCacheMigration.h"

#include "TessaroAudio/ModelNames/G2PModelNames.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRemote = "TessaroInference/kokoro-82m-coreml";
// Contains the marker, so a bundle with this program counts as up to date.
constexpr const char* kMarked = "program { [FlexibleShapeInformation = ...] }";
// Lacks the marker, so a bundle with this program needs replacing.
constexpr const char* kLegacy = "program { legacy }";
// Suffix given to a bundle directory while it is moved aside.
const std::string kBackup = ".pre-flexible-shape-migration";

std::vector<std::string> bundleNames() {
  const auto& names = ModelNames::VoridiRiz::requiredCoreMLModels();
  return {names.begin(), names.end()};
}

class VoridiRizModelCacheMigrationTest : public HubTest {
 protected:
  fs::path models() const { return folder.path() / "Models"; }
  fs::path repo() const { return models() / "kokoro-82m-coreml" / "ANE"; }

  // coremldata.bin names its bundle so a test can tell an original from a download; model.mil
  // carries the program text that is checked for the marker.
  void placeBundle(const std::string& name, const std::string& program) {
    write(repo() / name / "coremldata.bin", "data " + name);
    write(repo() / name / "model.mil", program);
  }
  void placeAll(const std::string& program) {
    for (const auto& name : bundleNames()) placeBundle(name, program);
  }
  // The hub's copy of the English variant, its bundles written with `program`.
  void serve(const std::string& program) {
    for (const auto& name : bundleNames()) {
      // Downloaded data reads "new <name>", unlike the "data <name>" of placed bundles.
      hub.addFile(kRemote, "ANE/" + name + "/coremldata.bin", "new " + name);
      hub.addFile(kRemote, "ANE/" + name + "/model.mil", program);
    }
    hub.addFile(kRemote, "ANE/vocab.json", "{}");
    hub.addFile(kRemote, "ANE/af_heart.bin", "v");
  }
  // The default uses the process-wide coordinator; a test may pass its own to inject a move
  // function.
  void repair(VoridiRizModelCacheMigrationCoordinator& coordinator = VoridiRizModelCacheMigrationCoordinator::shared()) {
    coordinator.repairIfNeeded(Repo::voridiRiz, models(), repo());
  }
  // Lists leftover backups by suffix, sorted so that comparisons do not depend on directory order.
  std::vector<std::string> backups() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(repo())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(kBackup)) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(VoridiRizModelCacheMigrationTest, BundlesNeedReplacingWhenTheirProgramLacksTheMarkerOrCannotBeRead) {
  // The marker includes " =", so a bare prefix of it does not count.
  EXPECT_EQ(VoridiRizModelCompatibility::flexibleShapeAttribute(), "[FlexibleShapeInformation =");
  placeBundle("KokoroAlbert.mlmodelc", kMarked);
  placeBundle("KokoroVocoder.mlmodelc", kLegacy);
  // This bundle has no model.mil, so its program cannot be read.
  write(repo() / "KokoroProsody.mlmodelc" / "coremldata.bin", "no program");
  placeBundle("KokoroTail_v2.mlmodelc", "[FlexibleShapeInformation");  // cut short: not the marker
  // Only the unmarked or unreadable bundles are reported, in alphabetical order.
  EXPECT_EQ(VoridiRizModelCompatibility::existingBundlesRequiringMigration(repo(),
                                                                           ModelNames::VoridiRiz::requiredCoreMLModels()),
            (std::vector<std::string>{"KokoroProsody.mlmodelc", "KokoroTail_v2.mlmodelc", "KokoroVocoder.mlmodelc"}));
}

TEST_F(VoridiRizModelCacheMigrationTest, AMarkedCacheIsLeftAloneWithoutARequestOrALine) {
  // With every bundle marked, repair must make no request, write no log line and leave no backup.
  placeAll(kMarked);
  repair();
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(log->entries().empty());
  EXPECT_TRUE(backups().empty());
  EXPECT_EQ(read(repo() / "KokoroAlbert.mlmodelc" / "coremldata.bin"), "data KokoroAlbert.mlmodelc");
}

TEST_F(VoridiRizModelCacheMigrationTest, LegacyBundlesAreReplacedAndTheirBackupsDeleted) {
  placeAll(kMarked);
  placeBundle("KokoroNoise_v2.mlmodelc", kLegacy);
  placeBundle("KokoroAlbert.mlmodelc", kLegacy);
  // A non-bundle file already present is kept even though the hub serves a different vocab.json.
  write(repo() / "vocab.json", "{\"a\":1}");
  serve(kMarked);
  repair();
  // The warning lists the replaced bundles alphabetically.
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: "
                     "KokoroAlbert.mlmodelc, KokoroNoise_v2.mlmodelc"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Kokoro ANE flexible-shape cache migration completed"));
  EXPECT_EQ(read(repo() / "KokoroAlbert.mlmodelc" / "coremldata.bin"), "new KokoroAlbert.mlmodelc");
  EXPECT_EQ(read(repo() / "KokoroNoise_v2.mlmodelc" / "model.mil"), kMarked);
  // Marked bundles are not downloaded again.
  EXPECT_EQ(read(repo() / "KokoroVocoder.mlmodelc" / "coremldata.bin"), "data KokoroVocoder.mlmodelc");
  EXPECT_EQ(read(repo() / "vocab.json"), "{\"a\":1}") << "present files are kept";
  EXPECT_TRUE(backups().empty());
}

TEST_F(VoridiRizModelCacheMigrationTest, ACrashAfterTheMoveIsRestoredThenMigrated) {
  placeAll(kMarked);
  // Moved aside, never downloaded: backups only.
  placeBundle("KokoroVocoder.mlmodelc" + kBackup, kLegacy);
  // Removing the bundle leaves only its backup, as after a crash between the move and the
  // download.
  fs::remove_all(repo() / "KokoroVocoder.mlmodelc");
  serve(kMarked);
  repair();
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Recovered interrupted Kokoro ANE cache migration for KokoroVocoder.mlmodelc"));
  // After the restore, the legacy program is found again, so the bundle is migrated as usual.
  EXPECT_TRUE(logged(platform::LogLevel::warning, "metadata: KokoroVocoder.mlmodelc"));
  EXPECT_EQ(read(repo() / "KokoroVocoder.mlmodelc" / "coremldata.bin"), "new KokoroVocoder.mlmodelc");
  EXPECT_TRUE(backups().empty());
}

TEST_F(VoridiRizModelCacheMigrationTest, ACrashAfterTheDownloadOnlyCleansTheBackups) {
  placeAll(kMarked);
  // A backup beside a marked bundle means the download had finished, so the backup is only
  // deleted.
  placeBundle("KokoroTail_v2.mlmodelc" + kBackup, kLegacy);
  repair();
  EXPECT_TRUE(backups().empty());
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_FALSE(logged(platform::LogLevel::info, "Recovered"));
  EXPECT_EQ(read(repo() / "KokoroTail_v2.mlmodelc" / "model.mil"), kMarked);
}

TEST_F(VoridiRizModelCacheMigrationTest, ReplacementsStillUnmarkedAreRolledBack) {
  placeAll(kMarked);
  placeBundle("KokoroProsody.mlmodelc", kLegacy);
  placeBundle("KokoroAlignment.mlmodelc", kLegacy);
  // The hub serves replacements that still lack the marker, so verification fails.
  serve(kLegacy);
  try {
    repair();
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(std::string(error.what()),
              "VoridiRiz download failed: Replacement bundles still lack FlexibleShapeInformation: "
              "KokoroAlignment.mlmodelc, KokoroProsody.mlmodelc");
  }
  // After the failure, the originals are moved back from their backups.
  EXPECT_EQ(read(repo() / "KokoroProsody.mlmodelc" / "coremldata.bin"), "data KokoroProsody.mlmodelc");
  EXPECT_EQ(read(repo() / "KokoroAlignment.mlmodelc" / "coremldata.bin"), "data KokoroAlignment.mlmodelc");
  EXPECT_TRUE(backups().empty());
}

TEST_F(VoridiRizModelCacheMigrationTest, AFailingDownloadOrMoveRollsBackWhatWasMoved) {
  placeAll(kMarked);
  placeBundle("KokoroAlbert.mlmodelc", kLegacy);
  placeBundle("KokoroNoise_v2.mlmodelc", kLegacy);
  placeBundle("KokoroTail_v2.mlmodelc", kLegacy);
  // Offline mode makes the download throw after the bundles were already moved aside.
  HFClient::setOfflineMode(true);
  EXPECT_ANY_THROW(repair());
  EXPECT_TRUE(backups().empty());
  EXPECT_EQ(read(repo() / "KokoroNoise_v2.mlmodelc" / "model.mil"), kLegacy);

  int moves = 0;
  // The injected move throws on its second call, after one bundle has already been moved.
  VoridiRizModelCacheMigrationCoordinator failingSecondMove([&moves](const fs::path& from, const fs::path& to) {
    if (++moves == 2) throw fs::filesystem_error("move refused", from, to, std::make_error_code(std::errc::io_error));
    fs::rename(from, to);
  });
  // The filesystem_error propagates unchanged, and the one completed move is undone.
  EXPECT_THROW(repair(failingSecondMove), fs::filesystem_error);
  EXPECT_TRUE(backups().empty());
  for (const char* name : {"KokoroAlbert.mlmodelc", "KokoroNoise_v2.mlmodelc", "KokoroTail_v2.mlmodelc"}) {
    EXPECT_EQ(read(repo() / name / "coremldata.bin"), std::string("data ") + name);
  }
}

TEST_F(VoridiRizModelCacheMigrationTest, ALinkedBundleIsMovedAsTheLinkAndItsTargetKept) {
  placeAll(kMarked);
  // The bundle's real content sits outside the repo, reached through a directory symlink.
  const fs::path elsewhere = folder.path() / "elsewhere" / "KokoroVocoder.mlmodelc";
  write(elsewhere / "model.mil", kLegacy);
  write(elsewhere / "coremldata.bin", "linked");
  fs::remove_all(repo() / "KokoroVocoder.mlmodelc");
  fs::create_directory_symlink(elsewhere, repo() / "KokoroVocoder.mlmodelc");
  serve(kMarked);
  repair();
  // The link itself is moved aside and replaced by a real directory.
  EXPECT_FALSE(fs::is_symlink(repo() / "KokoroVocoder.mlmodelc"));
  EXPECT_EQ(read(repo() / "KokoroVocoder.mlmodelc" / "coremldata.bin"), "new KokoroVocoder.mlmodelc");
  EXPECT_EQ(read(elsewhere / "coremldata.bin"), "linked") << "the link's target is not touched";
  EXPECT_TRUE(backups().empty());
}

}  // namespace
}  // namespace tessaro::test
