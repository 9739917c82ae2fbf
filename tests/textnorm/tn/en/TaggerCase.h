#pragma once

// One row of a tagger's table: the written text and the spoken answer, or
// nothing when the tagger must refuse the text.

#include <optional>
#include <string>

struct TaggerCase {
  std::string input;
  std::optional<std::string> spoken;
};
