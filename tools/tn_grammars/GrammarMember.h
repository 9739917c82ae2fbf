#pragma once

// Writing one stored grammar of the text-normalization library: a transducer
// in the OpenFst binary format, wrapped in one gzip member named after its
// file ("en_classify.fst"). Built against OpenFst's headers (C++17).

#include <fst/vector-fst.h>

#include <string>
#include <string_view>

namespace textnorm::tools {

// `grammar` in the OpenFst binary format (vector, arc type "standard",
// version 2), without symbol tables. Throws std::runtime_error when OpenFst
// cannot write it.
std::string fstBinary(const ::fst::StdVectorFst& grammar);

// `content` as one gzip member: deflate at zlib's default level (the best
// level takes ten times as long for 5% less on the largest members), FNAME
// `fileName`, no modification time (so builds are reproducible), OS byte 3
// (Unix). Throws std::runtime_error when zlib fails.
std::string gzipMember(std::string_view content, const std::string& fileName);

}  // namespace textnorm::tools
