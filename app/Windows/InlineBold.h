#pragma once
// Texts that mark a span in bold by wrapping it in double asterisks
// ("Tap **Enable** on each"): the runs to draw, the asterisks removed. An
// unpaired "**" stays as it is written.

#include <string>
#include <vector>

namespace tolvane {

struct TextRun {
  std::string text;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> inlineBoldRuns(const std::string& text);

}  // namespace tolvane
