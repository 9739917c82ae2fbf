#pragma once
// The relocation service on Linux, which has no translocation: the
// application is never translocated, its running location is its executable
// and its applications folder the one that holds it, so the guard never
// moves it. The placement and relaunch operations still work as described.

#include "platform/relocation/Relocation.h"

namespace platform {

class LinuxRelocation final : public Relocation {
public:
  std::optional<bool> isTranslocated() override { return false; }
  std::optional<std::filesystem::path> originalLocation() override { return std::nullopt; }
  std::filesystem::path runningLocation() override;
  std::filesystem::path applicationsFolder() override { return runningLocation().parent_path(); }

  bool itemExists(const std::filesystem::path& item) override;
  void copyItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void exchangeItems(const std::filesystem::path& first, const std::filesystem::path& second) override;
  void removeItem(const std::filesystem::path& item) override;

  int processID() override;
  void openWhenProcessExits(const std::filesystem::path& application, int processID) override;
  // Opens the item's folder with xdg-open.
  void reveal(const std::filesystem::path& item) override;
};

}  // namespace platform
