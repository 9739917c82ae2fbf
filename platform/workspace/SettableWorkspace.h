#pragma once
// A workspace for tests: the test sets the frontmost application and the
// motion preference, and every open and reveal is recorded.

#include "platform/workspace/Workspace.h"

#include <vector>

namespace platform {

class SettableWorkspace final : public Workspace {
public:
  std::optional<std::string> frontmost;
  bool motionReduced = false;
  // open and reveal answer false while set, recording nothing.
  bool failOpens = false;

  std::vector<std::string> openedURLs;
  std::vector<std::filesystem::path> revealedFiles;

  std::optional<std::string> frontmostApplicationID() override { return frontmost; }
  bool openURL(const std::string& url) override {
    if (failOpens) return false;
    openedURLs.push_back(url);
    return true;
  }
  bool revealFile(const std::filesystem::path& file) override {
    if (failOpens) return false;
    revealedFiles.push_back(file);
    return true;
  }
  bool reduceMotion() override { return motionReduced; }
};

}  // namespace platform
