#pragma once
// How a new fitted draft relates to the text on screen: how much of it can
// stay (and where that part starts in the old text), how many words it adds
// and changes, where a correction begins, and how fast the typewriter
// catches up. Counts and offsets are in user-perceived characters. Pure
// functions; thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::TranscriptDiff {

struct Retained {
  std::string text;          // the longest run of the new text's head found in the old text (new text's case)
  std::int64_t trimmed = 0;  // where in the old text it starts
  bool operator==(const Retained&) const = default;
};

// The longest head of `target` that matches `displayed` from some offset on,
// ignoring letter case; the earliest offset wins a tie. Empty when either is.
Retained retainedPrefix(std::string_view displayed, std::string_view target);

struct WordChange {
  std::int64_t added = 0;
  std::int64_t changed = 0;
  // Where the corrected tail starts in `target`, when a word changed.
  std::optional<std::int64_t> pulseFrom;
  bool isEmpty() const { return added == 0 && changed < 1; }
  bool operator==(const WordChange&) const = default;
};

// The words `target` adds to and changes in `previous` (both fitted texts).
WordChange countDiff(std::string_view previous, std::string_view target);

// Characters the typewriter adds in one tick with `remaining` left: a
// sixteenth of it, rounded up, at least one.
std::size_t revealStep(std::size_t remaining);

// The start of the word holding character `offset` of `text` (clamped into it).
std::size_t wordStart(std::string_view text, std::int64_t offset);

}  // namespace tolvane::TranscriptDiff
