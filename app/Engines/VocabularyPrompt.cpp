/*
 * Trims the terms, then fits them greedily into a budget of user-perceived characters. The prefix
 * and the closing full stop are charged before any term, and a separator is charged only once a
 * term is already kept.
 */
#include "app/Engines/VocabularyPrompt.h"

#include "app/Engines/Graphemes.h"
#include "app/Engines/UnicodeTrim.h"

namespace tolvane::VocabularyPrompt {

namespace {

// 200 × 3 gives 600 characters.
constexpr std::size_t characterBudget = maxPromptTokens * charsPerToken;
constexpr std::string_view separator = ", ";
constexpr std::string_view closing = ".";

}  // namespace

Result build(const std::vector<std::string>& terms) {
  std::vector<std::string> cleaned;
  for (const std::string& term : terms) {
    std::string trimmedTerm = trimmedWhitespace(term);
    if (!trimmedTerm.empty()) cleaned.push_back(std::move(trimmedTerm));
  }
  if (cleaned.empty()) return {};

  std::size_t used = Graphemes::count(framingPrefix) + Graphemes::count(closing);
  std::vector<std::string> kept;
  Result result;
  for (std::string& term : cleaned) {
    // A separator is charged only from the second kept term on. After "ab" is kept, "abc" costs 3
    // + 2 = 5.
    const std::size_t cost = Graphemes::count(term) + (kept.empty() ? 0 : Graphemes::count(separator));
    if (used + cost > characterBudget) {
      result.dropped.push_back(std::move(term));
    } else {
      used += cost;
      kept.push_back(std::move(term));
    }
  }
  // When every term is dropped, the prompt stays empty and `dropped` lists all of the terms.
  if (kept.empty()) return result;

  result.prompt = framingPrefix;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result.prompt += separator;
    result.prompt += kept[i];
  }
  result.prompt += closing;
  return result;
}

}  // namespace tolvane::VocabularyPrompt
