/*
 * Splits text into plain and bold runs at paired "**" markers, merging neighbours of equal weight:
 * "a **b** c" gives "a ", bold "b", " c".
 */
#include "app/Windows/InlineBold.h"

namespace tolvane {

std::vector<TextRun> inlineBoldRuns(const std::string& text) {
  std::vector<TextRun> runs;
  auto add = [&runs](std::string piece, bool bold) {
    if (piece.empty()) return;
    if (!runs.empty() && runs.back().bold == bold) {
      runs.back().text += piece;
    } else {
      runs.push_back({std::move(piece), bold});
    }
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find("**", at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find("**", open + 2);
    // An unclosed "**" or an empty pair "****" stops the scan, and the rest is kept as plain text.
    if (close == std::string::npos || close == open + 2) break;
    add(text.substr(at, open - at), false);
    add(text.substr(open + 2, close - open - 2), true);
    at = close + 2;
  }
  add(text.substr(at), false);
  return runs;
}

}  // namespace tolvane
