#pragma once
// Accepts the clean-up model's rewrite of a transcript only when every
// difference is an allowed edit: dropped fillers, stutters reduced to one copy
// of their word (each copy counts, so "had had" may lose one), changed case
// and punctuation, and short replacements by dictionary terms or numbers that
// rejoin the recognized text. Anything else (an added or dropped word, a
// rephrasing, an answer to a dictated question, a changed number) keeps the
// recognized text. Pure and stateless: callable from any thread.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolvane::CleanupGuard {

// The ten filler tokens a rewrite may delete.
const std::unordered_set<std::string>& fillers();

// `cleaned` when `isLegal` holds, else `raw`.
std::string verified(const std::string& raw, const std::string& cleaned, const std::vector<std::string>& dictionary);

bool isLegal(const std::string& raw, const std::string& cleaned, const std::vector<std::string>& dictionary);

// Lower-case tokens of letters, marks, digits and inner periods, with
// apostrophes removed ("Don't" and "don’t" give "dont", "2.5" stays one
// token, "e.g." gives "e.g").
std::vector<std::string> tokenize(std::string_view text);

}  // namespace tolvane::CleanupGuard
