#include "textnorm/src/fst/driver/Driver.h"

#include "textnorm/src/fst/driver/Permute.h"
#include "textnorm/src/fst/driver/PostProcessPunct.h"
#include "textnorm/src/fst/driver/TagParser.h"
#include "textnorm/src/fst/engine/Apply.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>
#include <utility>

namespace textnorm::fst::driver {

namespace {

// The first serialisation of the token that the verbalizer reads; the rest
// are not tried.
std::string verbalizeToken(const Grammar& verbalize, const Field& token) {
  for (const std::string& serialisation : permute(Fields{token})) {
    if (std::optional<std::string> spoken = engine::apply(verbalize, serialisation)) return std::move(*spoken);
  }
  return {};
}

std::string removeSpaceBeforeMarks(std::string spoken) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kReplacements{{
      {" .", "."},
      {" ,", ","},
      {" !", "!"},
      {" ?", "?"},
      {" ;", ";"},
      {" :", ":"},
  }};
  for (auto [from, to] : kReplacements) spoken = edit::replaceAll(spoken, from, to);
  return spoken;
}

// A full stop ending the text that an abbreviation took with it ("on Main
// St.", "in the U.S.") ended the sentence as well: the spoken text keeps it.
std::string withClosingStop(std::string_view text, std::string spoken) {
  if (!unicode::trim(text).ends_with('.')) return spoken;
  const std::string_view trimmed = unicode::trim(spoken);
  if (trimmed.empty() || trimmed.ends_with('.') || trimmed.ends_with('!') || trimmed.ends_with('?')) return spoken;
  const std::size_t end = static_cast<std::size_t>(trimmed.data() - spoken.data()) + trimmed.size();
  return spoken.substr(0, end) + "." + spoken.substr(end);
}

}  // namespace

std::string normalize(const Grammar& classify, const Grammar& verbalize, const Grammar* post, std::string_view text,
                      std::string_view joiner) {
  std::optional<std::string> tagged = engine::apply(classify, text);
  if (!tagged) return std::string(text);

  std::string joined;
  bool first = true;
  for (const Field& token : TagParser(*tagged).fields()) {
    if (!first) joined += joiner;
    first = false;
    joined += verbalizeToken(verbalize, token);
  }

  std::string result(unicode::trim(edit::collapseSpaces(joined)));
  if (post != nullptr) {
    if (std::optional<std::string> posted = engine::apply(*post, result)) result = std::move(*posted);
  }
  return withClosingStop(text, post_process_punct(text, removeSpaceBeforeMarks(std::move(result))));
}

}  // namespace textnorm::fst::driver
