#pragma once

// The stored grammars in the library's constant data: one gzip member per
// grammar, named "<language>_<role>.fst" ("en_classify.fst",
// "hi_postprocess.fst"). The table is generated at build time from the
// grammar compiler's output and never read from files at run time.

#include <cstddef>
#include <string_view>

namespace textnorm::fst {

struct EmbeddedMember {
  const char* fileName;
  const unsigned char* data;
  std::size_t size;

  std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

extern const EmbeddedMember kEmbeddedMembers[];
extern const std::size_t kEmbeddedMemberCount;

// The member's bytes, or an empty view when no member has that name.
std::string_view embeddedMember(std::string_view fileName);

}  // namespace textnorm::fst
