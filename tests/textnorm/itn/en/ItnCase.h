#pragma once

// One row of a spoken-to-written tagger's table: the spoken text and the
// written answer, or nothing when the tagger must refuse the text.

#include <optional>
#include <string>

struct ItnCase {
  std::string spoken;
  std::optional<std::string> written;
};
