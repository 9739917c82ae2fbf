#pragma once
// One file of a hub repository listing.

#include <cstdint>
#include <string>

namespace tessaro {

struct RemoteFile {
  // Relative to the repository root, "/"-separated, exactly as the hub reports it.
  std::string path;
  // Published size in bytes; -1 when the listing gives none.
  std::int64_t size = -1;
  bool operator==(const RemoteFile&) const = default;
};

}  // namespace tessaro
