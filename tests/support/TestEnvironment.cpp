/*
 * Creates private temporary folders for tests and reads the folder locations that CTest passes in.
 * PrivateHome makes a unique folder under TMPDIR (or /tmp) and creates its sub-folders. It records
 * each variable's prior value, then points HOME, the XDG folders and TMPDIR at those sub-folders.
 * Its destructor restores every recorded value, unsetting those that were absent, and deletes the
 * tree. systemTemporary reads TMPDIR at construction time, so a TemporaryFolder made while a
 * PrivateHome lives lands in that home's tmp folder. The data and source folder lookups throw when
 * their variable is unset or empty.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tolvane::test {

namespace fs = std::filesystem;

namespace {

fs::path makeTemporaryFolder(const fs::path& parent, const std::string& prefix) {
  // mkdtemp needs the pattern to end in exactly six X characters, which it replaces in place.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp writes into its argument, so it gets a mutable, null-terminated copy rather than the
  // string's own buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder in " + parent.string());
  return fs::path(name.data());
}

fs::path systemTemporary() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
}

}  // namespace

PrivateHome::PrivateHome() : root_(makeTemporaryFolder(systemTemporary(), "tolvane-test-")) {
  for (const char* sub : {"home", "share", "config", "cache", "tmp"}) fs::create_directories(root_ / sub);
  // The session's runtime folder holds the running application's socket: a
  // test's application must never reach the user's.
  fs::create_directories(root_ / "run");
  // owner_all with replace leaves mode 0700: no access at all for group or others.
  fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  const std::pair<const char*, fs::path> folders[] = {
      {"HOME", root_ / "home"},
      {"XDG_DATA_HOME", root_ / "share"},
      {"XDG_CONFIG_HOME", root_ / "config"},
      {"XDG_CACHE_HOME", root_ / "cache"},
      {"TMPDIR", root_ / "tmp"},
      {"XDG_RUNTIME_DIR", root_ / "run"}};
  for (const auto& [name, folder] : folders) {
    const char* before = std::getenv(name);
    // Records whether the variable existed at all, so the destructor can unset it instead of
    // setting it to an empty value.
    previous_.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
    setenv(name, folder.c_str(), 1);
  }
  // The final 0 leaves an already set QT_QPA_PLATFORM alone; it is not recorded in previous_, so
  // it stays set after the object ends.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

PrivateHome::~PrivateHome() {
  for (const auto& [name, value] : previous_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::error_code ignored;
  // Removal errors are swallowed into the error_code so the destructor cannot throw.
  fs::remove_all(root_, ignored);
}

TemporaryFolder::TemporaryFolder() : path_(makeTemporaryFolder(systemTemporary(), "folder-")) {}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path testDataFolder() {
  const char* folder = std::getenv("TOLVANE_TEST_DATA");
  if (!folder || !*folder) throw std::runtime_error("TOLVANE_TEST_DATA is not set: run the tests through CTest");
  return folder;
}

fs::path sourceFolder() {
  const char* folder = std::getenv("TOLVANE_SOURCE_DIR");
  if (!folder || !*folder) throw std::runtime_error("TOLVANE_SOURCE_DIR is not set: run the tests through CTest");
  return folder;
}

}  // namespace tolvane::test
