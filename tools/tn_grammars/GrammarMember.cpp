/*
 * Packs a grammar for storage in two steps: fstBinary turns a transducer into OpenFst's binary
 * bytes, and gzipMember wraps any byte string in one gzip member whose header carries the given
 * file name. Callers run them in that order, gzipMember(fstBinary(fst), name), and both throw
 * std::runtime_error on failure.
 */
#include "tools/tn_grammars/GrammarMember.h"

#include <zlib.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace textnorm::tools {

namespace {

// Adding 16 to zlib's largest window makes deflate write a gzip wrapper rather than a zlib one; 8
// is zlib's default memory level.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr int kMemoryLevel = 8;
constexpr int kUnixOperatingSystem = 3;

}  // namespace

std::string fstBinary(const ::fst::StdVectorFst& grammar) {
  std::ostringstream out;
  ::fst::FstWriteOptions options("grammar");
  // Symbol tables are left out so the written flags stay free of symbol-table bits and no tables
  // follow the header.
  options.write_isymbols = false;
  options.write_osymbols = false;
  if (!grammar.Write(out, options)) throw std::runtime_error("OpenFst could not write the grammar");
  return out.str();
}

std::string gzipMember(std::string_view content, const std::string& fileName) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("zlib could not start compressing " + fileName);
  }
  // zlib reads FNAME as a NUL-terminated string through header.name, so this copy must end in 0
  // and stay alive until deflate has written the header.
  std::vector<Bytef> name(fileName.begin(), fileName.end());
  name.push_back(0);
  gz_header header{};
  header.name = name.data();
  header.os = kUnixOperatingSystem;
  header.time = 0;
  // The header only takes effect when set after deflateInit2 and before the first deflate call.
  deflateSetHeader(&stream, &header);

  // The buffer is sized so the whole member fits in one pass: deflateBound's estimate plus room
  // for the name and its terminator.
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())) + fileName.size() + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // One Z_FINISH call with all input and a large enough buffer should return Z_STREAM_END; any
  // other status is a failure.
  int status = deflate(&stream, Z_FINISH);
  // The string is trimmed to the bytes actually written.
  out.resize(stream.total_out);
  // The stream is released before the status check so a throw does not leak zlib's state.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not compress " + fileName);
  return out;
}

}  // namespace textnorm::tools
