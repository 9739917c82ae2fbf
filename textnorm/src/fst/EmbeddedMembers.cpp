/*
 * Finds a stored grammar's bytes by exact file name, scanning the generated table in order.
 */
#include "textnorm/src/fst/EmbeddedMembers.h"

namespace textnorm::fst {

std::string_view embeddedMember(std::string_view fileName) {
  for (std::size_t i = 0; i < kEmbeddedMemberCount; ++i) {
    if (kEmbeddedMembers[i].fileName == fileName) return kEmbeddedMembers[i].bytes();
  }
  return {};
}

}  // namespace textnorm::fst
