#pragma once
// A relocation service for tests: the translocation answers and locations
// are set by the test, the file placement works on the real file system (a
// test's own folder) with failures the test can inject, and relaunches and
// reveals are recorded instead of run.

#include "platform/relocation/Relocation.h"

#include <string>
#include <vector>

namespace platform {

class ScriptedRelocation final : public Relocation {
public:
  std::optional<bool> translocated = false;
  std::optional<std::filesystem::path> original;
  std::filesystem::path running;
  std::filesystem::path applications;
  int pid = 4242;

  // Failures to inject: the next call of that operation throws this error.
  bool failCopy = false;
  bool failMove = false;
  bool failExchange = false;
  bool failRemove = false;
  bool failRelaunch = false;

  struct Relaunch {
    std::filesystem::path application;
    int afterProcess;
  };
  std::vector<Relaunch> relaunches;
  std::vector<std::filesystem::path> revealed;
  std::vector<std::string> operations;  // "copy", "move", "exchange", "remove", in call order

  std::optional<bool> isTranslocated() override { return translocated; }
  std::optional<std::filesystem::path> originalLocation() override { return original; }
  std::filesystem::path runningLocation() override { return running; }
  std::filesystem::path applicationsFolder() override { return applications; }

  bool itemExists(const std::filesystem::path& item) override;
  void copyItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void exchangeItems(const std::filesystem::path& first, const std::filesystem::path& second) override;
  void removeItem(const std::filesystem::path& item) override;

  int processID() override { return pid; }
  void openWhenProcessExits(const std::filesystem::path& application, int processID) override;
  void reveal(const std::filesystem::path& item) override { revealed.push_back(item); }
};

}  // namespace platform
