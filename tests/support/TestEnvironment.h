#pragma once
// Test helpers shared by every suite.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR
// and TMPDIR at a fresh folder for the life of the object, then puts them back
// as they were and removes the folder. Every test program runs in one; a
// test whose files must not meet another test's (an application started
// whole, with its models and settings) holds one of its own.
class PrivateHome {
public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  const std::filesystem::path& root() const { return root_; }

private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// A fresh empty folder below the private home, removed with the object.
class TemporaryFolder {
public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// The build's folder of generated test data (models, audio), from the
// TOLVANE_TEST_DATA variable that CTest sets.
std::filesystem::path testDataFolder();

// The repository's root folder, from TOLVANE_SOURCE_DIR.
std::filesystem::path sourceFolder();

}  // namespace tolvane::test
