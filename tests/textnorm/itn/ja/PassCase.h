#pragma once

// One row of a Japanese pass's table: the text in and the whole text out.

#include <string>

struct PassCase {
  std::string in;
  std::string out;
};
