#pragma once

// One row of a whole-text pass's table: the text in and the whole text out.

#include <string>

struct PassCase {
  std::string in;
  std::string out;
};
