/*
 * Replaces each whitespace-separated word that exactly matches a spoken title or fraction word
 * with its written form, leaves all other words as they are, and joins the pieces back together.
 */
#include "textnorm/src/itn/hi/PassText.h"
#include "textnorm/src/itn/hi/Passes.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <vector>

namespace textnorm::itn::hi::whitelist {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Searched in this order. "पाव" and "आधा" reach the fraction pass already
// written.
constexpr std::array<Entry, 7> kWhitelist{{
    {"श्रीमान", "श्री."},
    {"श्रीमती", "स्मि."},
    {"मास्टर", "मा."},
    {"डॉक्टर", "डॉ."},
    {"कुमारी", "कु."},
    {"पाव", "१/४"},
    {"आधा", "१/२"},
}};

}  // namespace

std::string process(std::string_view text) {
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(text);
  // Text with no words, whether empty or only white space, is returned as it was.
  if (words.empty()) return std::string(text);
  std::vector<std::string> pieces;
  for (std::string_view word : words) {
    std::string_view written = word;
    for (const auto& [spoken, abbreviation] : kWhitelist) {
      // The first matching entry wins.
      if (word == spoken) {
        written = abbreviation;
        break;
      }
    }
    pieces.emplace_back(written);
  }
  return joinPieces(pieces);
}

}  // namespace textnorm::itn::hi::whitelist
