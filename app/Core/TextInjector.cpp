#include "app/Core/TextInjector.h"

#include "app/Refinement/UnicodeText.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace tolvane {

namespace {

// Exact, case-sensitive, removed in this order.
constexpr std::string_view silenceMarkers[] = {"[BLANK_AUDIO]", "[ Silence ]", "(silence)", "[silence]",
                                               "[ Pause ]"};

// Every run of spaces as one space.
std::string collapsingSpaces(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' && !result.empty() && result.back() == ' ') continue;
    result.push_back(c);
  }
  return result;
}

}  // namespace

void TextInjector::insert(std::string_view text) const {
  const icu::UnicodeString units =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  const std::u16string_view all(reinterpret_cast<const char16_t*>(units.getBuffer()),
                                static_cast<std::size_t>(units.length()));
  for (std::size_t start = 0; start < all.size(); start += chunkLength) {
    input_.postUnicodeString(all.substr(start, std::min(chunkLength, all.size() - start)));
  }
}

std::string TextInjector::sanitize(std::string_view text) {
  std::string result(text);
  for (const auto marker : silenceMarkers) unicode::removeAll(result, marker);
  // A line break typed into a terminal is an Enter press: neither LF nor CR
  // may survive, and CR LF becomes one space with the collapsing below.
  std::replace(result.begin(), result.end(), '\n', ' ');
  std::replace(result.begin(), result.end(), '\r', ' ');
  return unicode::trimmedWhitespace(collapsingSpaces(result));
}

}  // namespace tolvane
