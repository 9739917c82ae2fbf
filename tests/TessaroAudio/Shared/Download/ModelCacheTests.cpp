#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

class ModelCacheTests : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previous = AppLogger::setConsoleDescriptor(devNull);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previous);
    ::close(devNull);
    platform::setSystemLog(nullptr);
  }
  void touch(const fs::path& file, std::size_t size = 1) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << std::string(size, 'x');
  }
  tolvane::test::TemporaryFolder folder;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  int devNull = -1, previous = 2;
};

}  // namespace

TEST_F(ModelCacheTests, CreateDirectoryRemovesAFileInTheWay) {
  touch(folder / "a");
  ModelCache::createDirectoryRobustly(folder / "a" / "b" / "c");
  EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
  EXPECT_TRUE(log->contains("Removing file blocking directory creation: " + (folder / "a").string()));
  log->clear();
  ModelCache::createDirectoryRobustly(folder / "a" / "b");
  EXPECT_TRUE(log->entries().empty());
}

TEST_F(ModelCacheTests, IncompleteAndMissingFiles) {
  auto repo = folder / "repo";
  touch(repo / "Good.mlmodelc" / "coremldata.bin");
  touch(repo / "Partial.mlmodelc" / "coremldata.bin");
  touch(repo / "Partial.mlmodelc" / "weights" / "weight.bin.partial");
  touch(repo / "NoData.mlmodelc" / "weights" / "weight.bin");
  touch(repo / "File.mlmodelc");
  touch(repo / "vocab.json");
  ModelFileSet required{"Good.mlmodelc", "Partial.mlmodelc", "NoData.mlmodelc", "File.mlmodelc", "vocab.json",
                        "Absent.mlmodelc", "absent.txt"};
  EXPECT_EQ(ModelCache::incompleteFiles(repo, required),
            (std::vector<std::string>{"Absent.mlmodelc", "File.mlmodelc", "NoData.mlmodelc", "Partial.mlmodelc",
                                      "absent.txt"}));
  EXPECT_EQ(ModelCache::missingModels(repo, required), (std::vector<std::string>{"Absent.mlmodelc", "absent.txt"}));
  try {
    ModelCache::verifyModelsPresent(repo, {"b", "a", "vocab.json"});
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_STREQ(error.what(), "Model file not found: a");
  }
}

TEST_F(ModelCacheTests, CompiledModelLayoutErrors) {
  auto repo = folder / "repo";
  touch(repo / "File.mlmodelc");
  fs::create_directories(repo / "Empty.mlmodelc");
  struct Case {
    const char* name;
    long code;
    std::string description;
    fs::path path;
  };
  const Case cases[] = {
      {"Absent.mlmodelc", 4, "Model file not found: Absent.mlmodelc", repo / "Absent.mlmodelc"},
      {"File.mlmodelc", 259, "Model path is not a directory: File.mlmodelc", repo / "File.mlmodelc"},
      {"Empty.mlmodelc", 259, "Missing coremldata.bin in model: Empty.mlmodelc", repo / "Empty.mlmodelc" / "coremldata.bin"},
  };
  for (const auto& c : cases) {
    try {
      ModelCache::validateCompiledModelLayout(repo / c.name, c.name);
      FAIL() << c.name;
    } catch (const DomainError& error) {
      EXPECT_EQ(error.domain(), DomainError::cocoaDomain);
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.what(), c.description);
      EXPECT_EQ(error.filePath(), c.path.string());
    }
  }
  EXPECT_TRUE(log->contains("Missing coremldata.bin in Empty.mlmodelc"));
}

TEST_F(ModelCacheTests, PurgeDeletesQuietlyWhenThereIsNothing) {
  ModelCache::purgeCorruptedCache(folder / "nothing");
  EXPECT_TRUE(log->entries().empty());
  touch(folder / "repo" / "a" / "b.bin");
  ModelCache::purgeCorruptedCache(folder / "repo");
  EXPECT_FALSE(fs::exists(folder / "repo"));
  EXPECT_TRUE(log->contains("Successfully deleted corrupted cache at " + (folder / "repo").string()));
}

TEST_F(ModelCacheTests, UndersizedFilesAgainstTheListing) {
  auto repo = folder / "repo";
  touch(repo / "x.bin", 4);
  touch(repo / "big.bin", 20);
  std::vector<RemoteFile> listed{{"sub/x.bin", 10}, {"sub/big.bin", 10}, {"sub/absent.bin", 3}, {"sub/unknown.bin", -1},
                                 {"sub/empty.bin", 0}};
  EXPECT_EQ(ModelCache::undersizedFiles(listed, repo, std::string("sub")),
            (std::vector<std::string>{"absent.bin (0/3 bytes)", "x.bin (4/10 bytes)"}));
}
