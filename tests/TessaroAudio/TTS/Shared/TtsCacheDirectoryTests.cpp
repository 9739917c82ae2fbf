/*
 * Tests TtsCacheDirectory::ensure and defaultCacheRoot against a temporary HOME set through a
 * MapEnvironment. They check that both folders are created below HOME, that existing content is
 * left alone, and that a creation failure is thrown.
 */
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"

#include "platform/core/Environment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

class TtsCacheDirectoryTest : public ::testing::Test {
protected:
  // The home folder name combines the random seed and the test name, and it is removed before use
  // so leftovers from earlier runs cannot affect results. HOME is set only in the map environment.
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tts-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    environment_.set("HOME", home_.string());
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path home_;
  platform::MapEnvironment environment_;
};

TEST_F(TtsCacheDirectoryTest, CreatesTheCacheFolderAndTheModelsRootBelowHome) {
  EXPECT_EQ(TtsCacheDirectory::ensure(environment_), home_ / ".cache" / "tessaroaudio");
  EXPECT_TRUE(fs::is_directory(home_ / ".cache" / "tessaroaudio"));
  EXPECT_EQ(defaultCacheRoot(environment_), home_ / ".cache" / "tessaroaudio" / "Models");
  EXPECT_TRUE(fs::is_directory(home_ / ".cache" / "tessaroaudio" / "Models"));
}

TEST_F(TtsCacheDirectoryTest, AnExistingFolderOrFileIsReturnedUntouched) {
  fs::create_directories(home_ / ".cache" / "tessaroaudio");
  std::ofstream(home_ / ".cache" / "tessaroaudio" / "keep") << "x";
  EXPECT_EQ(TtsCacheDirectory::ensure(environment_), home_ / ".cache" / "tessaroaudio");
  EXPECT_TRUE(fs::exists(home_ / ".cache" / "tessaroaudio" / "keep"));
  // A plain file named Models is returned as the root without an error and is not replaced.
  std::ofstream(home_ / ".cache" / "tessaroaudio" / "Models") << "a plain file";
  EXPECT_EQ(defaultCacheRoot(environment_), home_ / ".cache" / "tessaroaudio" / "Models");
  EXPECT_TRUE(fs::is_regular_file(home_ / ".cache" / "tessaroaudio" / "Models"));
}

TEST_F(TtsCacheDirectoryTest, ACreationFailureIsThrown) {
  // A file at .cache blocks the folder, so ensure throws filesystem_error.
  std::ofstream(home_ / ".cache") << "a file where a folder must go";
  EXPECT_THROW(TtsCacheDirectory::ensure(environment_), fs::filesystem_error);
}

}  // namespace
}  // namespace tessaro
