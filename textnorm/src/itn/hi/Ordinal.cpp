/*
 * Rewrites a word ending in an ordinal suffix as Devanagari digits followed by that suffix,
 * joining the number words before it to its stem. Words are copied into pieces as the loop passes
 * them and are removed again when they join a stem.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace textnorm::itn::hi::ordinal {

namespace {

constexpr std::array<std::string_view, 3> kSuffixes{"वीं", "वां", "वें"};

// How many number words before a stem may join it.
constexpr std::size_t kLeadingWords = 10;

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  if (words.empty()) return std::string(text);
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const auto suffix = std::find_if(kSuffixes.begin(), kSuffixes.end(), [&](std::string_view s) {
      // The word must be longer than the suffix so that a stem remains; the first matching suffix
      // in kSuffixes is used.
      return word.size() > s.size() && word.ends_with(s);
    });
    if (suffix == kSuffixes.end()) {
      pieces.emplace_back(word);
      continue;
    }
    const std::string_view stem = word.substr(0, word.size() - suffix->size());
    bool written = false;
    // Starts are tried from the earliest allowed, up to ten words back, so the longest run that
    // reads wins. b == i tries the stem alone.
    for (std::size_t b = i > kLeadingWords ? i - kLeadingWords : 0; b <= i && !written; ++b) {
      if (!std::all_of(words.begin() + static_cast<std::ptrdiff_t>(b), words.begin() + static_cast<std::ptrdiff_t>(i),
                       cardinal::is_number_word)) {
        continue;
      }
      std::vector<std::string_view> run(words.begin() + static_cast<std::ptrdiff_t>(b),
                                        words.begin() + static_cast<std::ptrdiff_t>(i));
      run.push_back(stem);
      const std::optional<std::int64_t> value = cardinal::words_to_number(run);
      // If the run does not read, the next, shorter start is tried.
      if (!value) continue;
      // The words joined to the stem were copied as they stood.
      pieces.resize(pieces.size() - (i - b));
      pieces.push_back(cardinal::to_devanagari(*value) + std::string(*suffix));
      written = true;
    }
    // If no start reads, the word is copied whole.
    if (!written) pieces.emplace_back(word);
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::ordinal
