#pragma once

// The invariants every stored grammar member of the text-normalization
// library keeps, checked by the grammar compiler on what it writes and by the
// tests on what the library embeds. Stricter than what the library's loader
// accepts: the loader only needs to read a member, these checks make sure the
// compiler wrote what the engine relies on.
//
// A member is one gzip member (FNAME set to its file name, OS byte 3) holding
// one transducer in the OpenFst binary format: magic 2125659606, type
// "vector", arc type "standard", version 2, flags 0 (no symbol tables, not
// aligned), arc-count field 0; every label within 0..255 (one byte of UTF-8,
// 0 being epsilon); every next state within the state count; each state's
// arcs in non-decreasing input-label order; the body ending exactly at the
// end of the decompressed data. Valid C++17, free of OpenFst types.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm::tools {

struct MemberFacts {
  std::string fileName;  // from the gzip header
  int operatingSystem = -1;
  std::size_t decompressedBytes = 0;
  int64_t start = -1;
  int64_t states = 0;
  int64_t arcs = 0;
  int64_t finalStates = 0;
};

struct MemberCheck {
  MemberFacts facts;
  // Empty when the member keeps every invariant; otherwise what is wrong,
  // the first structural fault last (the walk stops there).
  std::vector<std::string> problems;

  bool ok() const { return problems.empty(); }
};

MemberCheck checkMember(std::string_view member, std::string_view expectedFileName);

}  // namespace textnorm::tools
