/*
 * Checks one stored grammar member against the invariants in its header and reports every breach
 * as text rather than throwing. checkMember first inflates the gzip member, capturing its header
 * to record the file name and OS byte, then walks the decompressed OpenFst binary with a
 * bounds-checked Reader, filling MemberFacts as it goes. Problems that leave the layout readable,
 * such as a bad label, are recorded and the walk goes on; a truncated or unreadable layout adds
 * one last problem and stops the walk.
 */
#include "tools/tn_grammars/MemberChecker.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace textnorm::tools {

namespace {

constexpr int32_t kFstMagicNumber = 2125659606;
constexpr int32_t kVersion = 2;
constexpr int kUnixSystemCode = 3;
constexpr int32_t kLargestLabel = 255;
constexpr std::size_t kChunkBytes = 32768;
// The name buffer is zeroed and name_max leaves its last byte free, so a long name is cut short
// but still ends in NUL.
constexpr std::size_t kNameBytes = 256;

// Returns false only when the bytes are not a complete gzip stream; trailing bytes or a missing
// file name are recorded as problems but still return true with the data in out.
bool inflateWithHeader(std::string_view member, std::string& out, MemberCheck& check) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    check.problems.push_back("zlib could not start");
    return false;
  }
  char name[kNameBytes] = {};
  gz_header header{};
  header.name = reinterpret_cast<Bytef*>(name);
  header.name_max = sizeof name - 1;
  // inflateGetHeader must come before the first inflate call, or zlib will not fill header.
  inflateGetHeader(&stream, &header);

  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  stream.avail_in = static_cast<uInt>(member.size());
  char buffer[kChunkBytes];
  int status = Z_OK;
  // Each round inflates into the fixed buffer and appends what was produced, going on while zlib
  // reports progress (Z_OK).
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  // avail_in is read before inflateEnd: any input left once the stream has ended lies beyond this
  // gzip member.
  bool trailing = stream.avail_in != 0;
  // zlib does not always set msg, so a fixed text stands in when it is null.
  std::string message = stream.msg != nullptr ? stream.msg : "unexpected end of compressed data";
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    check.problems.push_back("not a valid gzip member: " + message);
    return false;
  }
  if (trailing) check.problems.push_back("data after the end of the gzip member");
  // header.done becomes 1 only once zlib has parsed the whole gzip header.
  if (header.done != 1 || header.name == Z_NULL) {
    check.problems.push_back("the gzip header names no file");
  } else {
    check.facts.fileName = name;
  }
  check.facts.operatingSystem = header.os;
  return true;
}

// A forward-only cursor over the bytes: position_ never passes the end, so the size subtractions
// cannot wrap. Values are copied with memcpy in host byte order, so no alignment is needed, and a
// failed read leaves the position where it was.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  template <typename T>
  bool read(T& value) {
    if (data_.size() - position_ < sizeof(T)) return false;
    std::memcpy(&value, data_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }
  // Reads an int32 length followed by that many bytes. For example, length 6 followed by "vector"
  // yields "vector" and moves the position 10 bytes. A negative length or one longer than what
  // remains fails.
  bool readString(std::string& value) {
    int32_t length = 0;
    if (!read(length) || length < 0 || static_cast<std::size_t>(length) > data_.size() - position_) return false;
    value.assign(data_.data() + position_, static_cast<std::size_t>(length));
    position_ += static_cast<std::size_t>(length);
    return true;
  }
  std::size_t remaining() const { return data_.size() - position_; }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
};

// Reads the header fields in file order, writing start and state count straight into the facts,
// then walks every state and its arcs.
void checkTransducer(std::string_view data, MemberCheck& check) {
  Reader reader(data);
  int32_t magic = 0;
  std::string type;
  std::string arcType;
  int32_t version = 0;
  int32_t flags = 0;
  uint64_t properties = 0;
  int64_t arcCountField = 0;
  MemberFacts& facts = check.facts;
  if (!reader.read(magic) || !reader.readString(type) || !reader.readString(arcType) || !reader.read(version) ||
      !reader.read(flags) || !reader.read(properties) || !reader.read(facts.start) || !reader.read(facts.states) ||
      !reader.read(arcCountField)) {
    check.problems.push_back("the header ends early");
    return;
  }
  if (magic != kFstMagicNumber) check.problems.push_back("magic number " + std::to_string(magic));
  if (type != "vector") check.problems.push_back("type \"" + type + "\", not \"vector\"");
  if (arcType != "standard") check.problems.push_back("arc type \"" + arcType + "\", not \"standard\"");
  if (version != kVersion) check.problems.push_back("version " + std::to_string(version) + ", not 2");
  if (flags != 0) check.problems.push_back("flags " + std::to_string(flags) + ", not 0");
  if (arcCountField != 0) check.problems.push_back("arc-count field " + std::to_string(arcCountField) + ", not 0");
  if (flags != 0) return;  // symbol tables or padding would follow: the body cannot be walked
  // A negative count would make the state walk meaningless, so the check stops there.
  if (facts.states < 0) {
    check.problems.push_back("negative state count");
    return;
  }
  // -1 is accepted as the start because OpenFst uses it for a transducer with no start state. For
  // example, 0 states with start -1 passes.
  if (facts.start < -1 || facts.start >= facts.states) {
    check.problems.push_back("start state " + std::to_string(facts.start) + " outside the states");
  }

  // Each state is a float final weight, an int64 arc count, then that many 16-byte arcs (input
  // label, output label, weight, next state).
  for (int64_t s = 0; s < facts.states; ++s) {
    float finalWeight = 0;
    int64_t arcCount = 0;
    if (!reader.read(finalWeight) || !reader.read(arcCount) || arcCount < 0) {
      check.problems.push_back("state " + std::to_string(s) + " is cut short");
      return;
    }
    // In the tropical semiring, infinity is the zero weight and marks a state that is not final;
    // any other weight counts the state as final.
    if (finalWeight != std::numeric_limits<float>::infinity()) ++facts.finalStates;
    int32_t previousInputLabel = 0;
    for (int64_t a = 0; a < arcCount; ++a) {
      int32_t ilabel = 0;
      int32_t olabel = 0;
      float weight = 0;
      int32_t nextstate = 0;
      if (!reader.read(ilabel) || !reader.read(olabel) || !reader.read(weight) || !reader.read(nextstate)) {
        check.problems.push_back("state " + std::to_string(s) + " is cut short");
        return;
      }
      const std::string where = "state " + std::to_string(s) + " arc " + std::to_string(a);
      // Label and target faults do not change the layout, so they are recorded and the walk
      // continues.
      if (ilabel < 0 || ilabel > kLargestLabel || olabel < 0 || olabel > kLargestLabel) {
        check.problems.push_back(where + ": label outside 0..255");
      }
      if (nextstate < 0 || nextstate >= facts.states) check.problems.push_back(where + ": next state outside");
      if (std::isnan(weight)) check.problems.push_back(where + ": weight is not a number");
      // Equal neighbours are allowed. For example, input labels 3, 3, 5 pass, while 5, 3 is
      // reported at arc 1.
      if (a > 0 && ilabel < previousInputLabel) check.problems.push_back(where + ": input labels out of order");
      previousInputLabel = ilabel;
      ++facts.arcs;
    }
  }
  // Leftover bytes mean the declared state count does not cover the whole body.
  if (reader.remaining() != 0) {
    check.problems.push_back(std::to_string(reader.remaining()) + " bytes after the last state");
  }
}

}  // namespace

// When inflation fails, the check returns with only the gzip problem and the facts left mostly at
// their defaults. An empty name gets no mismatch report because the missing name was already
// recorded.
MemberCheck checkMember(std::string_view member, std::string_view expectedFileName) {
  MemberCheck check;
  std::string decompressed;
  if (!inflateWithHeader(member, decompressed, check)) return check;
  check.facts.decompressedBytes = decompressed.size();
  if (check.facts.fileName != expectedFileName && !check.facts.fileName.empty()) {
    check.problems.push_back("named \"" + check.facts.fileName + "\", not \"" + std::string(expectedFileName) + "\"");
  }
  if (check.facts.operatingSystem != kUnixSystemCode) {
    check.problems.push_back("operating-system byte " + std::to_string(check.facts.operatingSystem) + ", not 3");
  }
  checkTransducer(decompressed, check);
  return check;
}

}  // namespace textnorm::tools
