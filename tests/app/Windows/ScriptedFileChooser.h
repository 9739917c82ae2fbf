#pragma once
// The preferences' file chooser as a double: each call hands out the next
// scripted answer (nothing: the user cancelled) and is counted.

#include "app/Windows/FileChooser.h"

#include <deque>

namespace tolvane::test {

class ScriptedFileChooser final : public FileChooser {
public:
  std::optional<std::filesystem::path> chooseApplication() override { return next(applications, applicationCalls); }
  std::optional<std::filesystem::path> chooseIndicator() override { return next(indicators, indicatorCalls); }

  std::deque<std::optional<std::filesystem::path>> applications;
  std::deque<std::optional<std::filesystem::path>> indicators;
  int applicationCalls = 0;
  int indicatorCalls = 0;

private:
  static std::optional<std::filesystem::path> next(std::deque<std::optional<std::filesystem::path>>& answers,
                                                   int& calls) {
    ++calls;
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace tolvane::test
