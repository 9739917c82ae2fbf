#pragma once

// Checks a written English sentence through both routes of the C interface,
// the code route and the grammar route, against the one reading both owe.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <string>

namespace both_english_routes {

// The text an export returned, released once copied.
inline std::string taken(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

inline void expectReading(const char* written, const char* spoken) {
  EXPECT_EQ(taken(dive_tn_normalize_sentence(written)), spoken) << "code route: " << written;
  EXPECT_EQ(taken(dive_tn_fst(written, "en")), spoken) << "grammar route: " << written;
}

}  // namespace both_english_routes
