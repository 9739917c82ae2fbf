/*
 * Recursive-descent reader over the text's code points. fieldsAt reads name/value pairs until a
 * closing brace, the end of the text, or a character that cannot start a name. It hands text
 * values to textValue and nesting to nestedAt, which consumes the brace that fieldsAt leaves.
 * position_ is the only shared state and never moves back, so each pass of the loop either
 * consumes a name or stops.
 */
#include "textnorm/src/fst/driver/TagParser.h"

#include "textnorm/src/unicode/Utf8.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::fst::driver {

namespace {

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isNameCharacter(char32_t c) { return isAsciiLetter(c) || (c >= U'0' && c <= U'9') || c == U'_'; }

}  // namespace

TagParser::TagParser(std::string_view text) : characters_(unicode::toCodePoints(text)) {}

Fields TagParser::fields() { return fieldsAt(0); }

void TagParser::skipWhiteSpace() {
  while (!atEnd() && unicode::isWhiteSpace(current())) ++position_;
}

Fields TagParser::fieldsAt(std::size_t depth) {
  Fields fields;
  // Past the limit the list reads as empty without consuming anything. The caller's loop then goes
  // on reading names at its own depth, so the stack does not grow further.
  if (depth > kMaxNestingDepth) return fields;
  for (;;) {
    skipWhiteSpace();
    if (atEnd() || current() == U'}') break;
    std::string name;
    while (!atEnd() && isNameCharacter(current())) {
      name.push_back(static_cast<char>(current()));
      ++position_;
    }
    // Nothing was consumed, so enclosing lists stop at the same character too, unless it is a
    // closing brace.
    if (name.empty()) break;
    skipWhiteSpace();
    if (name == kPreserveOrder) {
      // The flag's word is skipped as a run of letters and never checked; any word, or none at
      // all, gives the flag.
      if (!atEnd() && current() == U':') ++position_;
      skipWhiteSpace();
      while (!atEnd() && isAsciiLetter(current())) ++position_;
      fields.push_back({std::move(name), PreserveOrderFlag{}});
      continue;
    }
    skipWhiteSpace();
    if (!atEnd() && current() == U':') {
      ++position_;
      fields.push_back({std::move(name), textValue()});
      continue;
    }
    // A missing brace is tolerated: the name still takes the fields that follow as its nested
    // list.
    if (!atEnd() && current() == U'{') ++position_;
    fields.push_back({std::move(name), nestedAt(depth + 1)});
  }
  return fields;
}

Fields TagParser::nestedAt(std::size_t depth) {
  Fields nested = fieldsAt(depth);
  skipWhiteSpace();
  if (!atEnd() && current() == U'}') ++position_;
  return nested;
}

std::string TagParser::textValue() {
  skipWhiteSpace();
  if (!atEnd() && current() == U'"') ++position_;
  std::u32string value;
  while (!atEnd()) {
    char32_t c = current();
    ++position_;
    // Only a space (not a tab or newline) or the end of the text after a quote closes the value.
    // For example, a"b" followed by a space is read as a"b.
    if (c == U'"' && (atEnd() || current() == U' ')) break;
    value.push_back(c);
  }
  return unicode::toUtf8(value);
}

}  // namespace textnorm::fst::driver
