/*
 * defaultModelsDirectory places TessaroAudio/Models under the data folder that a folders object
 * supplies, and adds a subpath for the repo when one is given. That subpath can span several
 * components. RootedFolders puts data under <root>/share. XdgFolders uses XDG_DATA_HOME, or
 * HOME/.local/share when that variable is absent.
 */
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include "platform/core/Environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

// Splits a path into its components so that trailing parts can be compared without depending on
// separators.
std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> result;
  for (const auto& part : path) result.push_back(part.string());
  return result;
}

TEST(ModelsDirectoryTest, FoldersBelowApplicationSupport) {
  const platform::RootedFolders folders("/root-of-test");
  using MLModelConfigurationUtils::defaultModelsDirectory;
  EXPECT_EQ(defaultModelsDirectory(std::nullopt, folders), "/root-of-test/share/TessaroAudio/Models");
  EXPECT_EQ(defaultModelsDirectory(Repo::parakeetV3, folders),
            "/root-of-test/share/TessaroAudio/Models/parakeet-tdt-0.6b-v3");
  // This repo's subpath has two levels, so only the last four components are checked.
  const auto nested = components(defaultModelsDirectory(Repo::voridiRiz, folders));
  ASSERT_GE(nested.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(nested.end() - 4, nested.end())),
            (std::vector<std::string>{"TessaroAudio", "Models", "kokoro-82m-coreml", "ANE"}));
  EXPECT_EQ(defaultModelsDirectory(Repo::lseendAmi, folders), "/root-of-test/share/TessaroAudio/Models/ls-eend/ami");
}

TEST(ModelsDirectoryTest, FollowsXdgDataHome) {
  const platform::MapEnvironment environment({{"XDG_DATA_HOME", "/data/home"}, {"HOME", "/home/someone"}});
  const platform::XdgFolders folders(environment);
  EXPECT_EQ(MLModelConfigurationUtils::defaultModelsDirectory(Repo::vad, folders),
            "/data/home/TessaroAudio/Models/silero-vad");
  // The explicit map type selects the map constructor for a single entry.
  const platform::MapEnvironment homeOnly(std::map<std::string, std::string>{{"HOME", "/home/someone"}});
  EXPECT_EQ(MLModelConfigurationUtils::defaultModelsDirectory(std::nullopt, platform::XdgFolders(homeOnly)),
            "/home/someone/.local/share/TessaroAudio/Models");
}

}  // namespace
}  // namespace tessaro
