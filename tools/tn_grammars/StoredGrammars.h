#pragma once

// The grammars the text-normalization library stores: classify and verbalize
// for en, de, es, fr, hi, ja and zh, and postprocess for en and hi, each built
// by its language's builders in textnorm/grammars/.

#include <string>
#include <vector>

namespace textnorm::tools {

// One stored member, ready to be written.
struct StoredMember {
  std::string fileName;  // "<language>_<role>.fst"
  std::string bytes;     // the gzip member
  // What the member checker found wrong with it (empty when it is sound).
  std::vector<std::string> problems;
};

// The sixteen members, each built, written as a gzip member and checked, in
// a fixed order. They are built side by side on as many threads as the
// process may run on (at most three, to bound the memory they take).
std::vector<StoredMember> storedMembers();

}  // namespace textnorm::tools
