#include "textnorm/src/fst/driver/PostProcessPunct.h"

#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/Utf8.h"

#include <algorithm>
#include <vector>

namespace textnorm::fst::driver {

namespace {

bool isAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Restores the spacing around every occurrence of one mark.
void restoreMark(char32_t mark, const std::u32string& in, std::vector<std::string>& out) {
  const std::string markText(1, static_cast<char>(mark));
  const std::string space = " ";
  auto isMark = [&](const std::string& element) { return element == markText; };
  auto character = [&](size_t i) { return unicode::toUtf8(std::u32string_view(&in[i], 1)); };

  const bool equal = static_cast<size_t>(std::count(in.begin(), in.end(), mark)) ==
                     static_cast<size_t>(std::count_if(out.begin(), out.end(), isMark));
  size_t i = 0;
  size_t o = 0;
  while (in.find(mark, i) != std::u32string::npos) {
    auto found = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(std::min(o, out.size())), out.end(), isMark);
    if (found == out.end()) return;
    o = static_cast<size_t>(found - out.begin());
    i = in.find(mark, i);

    const bool hasBefore = o > 0 && i > 0;
    const bool hasAfter = o + 1 < out.size() && i + 1 < in.size();
    // The joiner's space may stand between the mark and the neighbour it has
    // in the input ("can ' t" for "can't", "Bulwer - Lytton"): where a class
    // read another of the marks away ("1950's", "1803-1873") the counts differ
    // and only such neighbours tell which mark of the output is which.
    const bool spacedBefore = o > 1 && i > 0 && out[o - 1] == space && out[o - 2] == character(i - 1);
    const bool spacedAfter = o + 2 < out.size() && i + 1 < in.size() && out[o + 1] == space && out[o + 2] == character(i + 1);
    const bool valid = (hasBefore && out[o - 1] == character(i - 1)) || (hasAfter && out[o + 1] == character(i + 1)) ||
                       spacedBefore || spacedAfter;
    if (!equal && !valid) {
      ++i;
      continue;
    }
    if (hasBefore) {
      if (out[o - 1] == space && in[i - 1] != U' ') {
        out[o - 1].clear();
      } else if (out[o - 1] != space && in[i - 1] == U' ') {
        out[o - 1] += space;
      }
    }
    // A comma against a number that was read to words ("3,1": "three, one")
    // parts two numbers of a list; without its space the words would run on.
    const bool commaBeforeSpokenDigits = mark == U',' && hasAfter && in[i + 1] >= U'0' && in[i + 1] <= U'9' &&
                                         out[o + 1] == space && o + 2 < out.size() && out[o + 2] != character(i + 1);
    if (hasAfter && !commaBeforeSpokenDigits) {
      if (out[o + 1] == space && in[i + 1] != U' ') {
        out[o + 1].clear();
      } else if (out[o + 1] != space && in[i + 1] == U' ') {
        out[o] += space;
      }
    }
    ++o;
    ++i;
  }
}

}  // namespace

std::string post_process_punct(std::string_view input, std::string_view output) {
  std::string restoredInput(input);
  if (input.find("``") != std::string_view::npos && output.find("``") == std::string_view::npos) {
    restoredInput = edit::replaceAll(restoredInput, "``", "\"");
  }
  const std::u32string in = unicode::toCodePoints(restoredInput);
  std::vector<std::string> out;
  for (char32_t c : unicode::toCodePoints(output)) out.push_back(unicode::toUtf8(std::u32string_view(&c, 1)));

  for (char32_t mark = 0x21; mark <= 0x7E; ++mark) {
    if (isAsciiPunctuation(mark) && in.find(mark) != std::u32string::npos) restoreMark(mark, in, out);
  }

  std::string joined;
  for (const std::string& element : out) joined += element;
  return edit::collapseSpaces(joined);
}

}  // namespace textnorm::fst::driver
