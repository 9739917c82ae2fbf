#pragma once
// Test helpers shared by every suite.

#include <filesystem>
#include <string>

namespace tolvane::test {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR
// and TMPDIR at a fresh folder for the life of the object, and removes it
// afterwards.
class PrivateHome {
public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  const std::filesystem::path& root() const { return root_; }

private:
  std::filesystem::path root_;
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
