#pragma once
// The folders the system keeps its files in. On Linux: application support is
// $XDG_DATA_HOME (default ~/.local/share), caches $XDG_CACHE_HOME (default
// ~/.cache), configuration $XDG_CONFIG_HOME (default ~/.config), the temporary
// folder $TMPDIR (default /tmp), and resources the install's share folder.

#include <filesystem>

namespace platform {

class Environment;

class Folders {
public:
  virtual ~Folders() = default;
  virtual std::filesystem::path applicationSupport() const = 0;
  virtual std::filesystem::path caches() const = 0;
  virtual std::filesystem::path configuration() const = 0;
  virtual std::filesystem::path temporary() const = 0;
  // Read-only files installed with the program ("models/ggml-silero-v5.1.2.bin", icons…).
  virtual std::filesystem::path resources() const = 0;
};

// The XDG mapping, read from `environment` at each call. Resources are
// "<folder of the executable>/../share/tolvane-voice", the same relative place
// in the build tree and in an installation.
class XdgFolders final : public Folders {
public:
  explicit XdgFolders(const Environment& environment);
  std::filesystem::path applicationSupport() const override;
  std::filesystem::path caches() const override;
  std::filesystem::path configuration() const override;
  std::filesystem::path temporary() const override;
  std::filesystem::path resources() const override;

  // Over the process environment. Thread-safe.
  static const XdgFolders& shared();

private:
  std::filesystem::path xdg(const char* variable, const char* fallbackBelowHome) const;
  const Environment& environment_;
};

// Every folder below one root, for tests.
class RootedFolders final : public Folders {
public:
  explicit RootedFolders(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path applicationSupport() const override { return root_ / "share"; }
  std::filesystem::path caches() const override { return root_ / "cache"; }
  std::filesystem::path configuration() const override { return root_ / "config"; }
  std::filesystem::path temporary() const override { return root_ / "tmp"; }
  std::filesystem::path resources() const override { return root_ / "resources"; }

private:
  std::filesystem::path root_;
};

// Creates `folder` and its parents; the folder itself gets mode 0700.
// Throws std::filesystem::filesystem_error on failure.
void createPrivateDirectory(const std::filesystem::path& folder);

}  // namespace platform
