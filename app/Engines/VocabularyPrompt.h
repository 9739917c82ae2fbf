#pragma once
// Turns the user's dictionary into the initial prompt handed to Whisper, so it
// spells those words as the user does. The prompt is capped at 600
// user-perceived characters (200 Whisper tokens at an assumed 3 characters
// each); terms that do not fit are dropped and reported.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::VocabularyPrompt {

inline constexpr int maxPromptTokens = 200;
inline constexpr int charsPerToken = 3;
inline constexpr std::string_view framingPrefix = "The following words are spelled exactly as shown: ";

struct Result {
  std::string prompt;                // empty when no term is kept
  std::vector<std::string> dropped;  // trimmed terms that did not fit, in order
};

// Terms are trimmed of white space and line breaks and empty ones left out;
// order and duplicates are kept. The prompt is the framing prefix, the kept
// terms joined by ", " and a closing full stop. A term that does not fit is
// dropped while a later, shorter one may still be kept. Pure; any thread.
Result build(const std::vector<std::string>& terms);

}  // namespace tolvane::VocabularyPrompt
