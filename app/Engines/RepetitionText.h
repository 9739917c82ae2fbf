#pragma once
// The forms in which the repetition guard sees a transcript: sentences, the
// normal form of a piece of text, its words and its tokens. Text is UTF-8 and
// is walked by user-perceived character.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::RepetitionGuard {

// A stretch of the input ending with its terminator (".", "!", "?" or a line
// break), unchanged, and its normal form.
struct Sentence {
  std::string raw;
  std::string key;
};

// A maximal run of non-white-space characters, unchanged, and the normal form
// of that run alone (empty for a token without letters or numbers).
struct Token {
  std::string raw;
  std::string key;
};

// Lower-cased, reduced to letters, numbers and the space character, with
// single spaces between the remaining words. Punctuation, tabs and line breaks
// disappear without leaving a space, so "well-\nknown" is one word.
std::string normalForm(std::string_view text);

// The text cut after each terminator. A sentence whose key is empty (a run of
// terminators, punctuation alone) is left out, and so is white space after the
// last terminator; a final stretch without terminator is kept whenever it holds
// more than spaces and tabs.
std::vector<Sentence> normalizedSentences(std::string_view text);

// The words of a key: split at spaces, empty pieces dropped.
std::vector<std::string> words(std::string_view key);

// The words of the normal form of the whole text.
std::vector<std::string> normalizedWords(std::string_view text);

// The tokens of the text in order, or nothing when the token pattern cannot be
// prepared (ICU without its data).
std::optional<std::vector<Token>> tokens(std::string_view text);

// The raw texts of all tokens but those in [cutBegin, cutEnd), joined with
// single spaces.
std::string joinedWithout(const std::vector<Token>& tokens, std::size_t cutBegin, std::size_t cutEnd);

}  // namespace tolvane::RepetitionGuard
