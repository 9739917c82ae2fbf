#include "textnorm/src/fst/LoadGz.h"

#include "textnorm/src/fst/SilentCycles.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <new>
#include <string>
#include <vector>

namespace textnorm::fst {

namespace {

constexpr size_t kReadBufferBytes = 32768;
constexpr size_t kGzipTrailerBytes = 8;
constexpr size_t kLargestReservation = size_t{1} << 30;
// Deflate writes at most about 1032 bytes for each byte it reads.
constexpr size_t kLargestDeflateRatio = 1032;
constexpr int32_t kFstMagicNumber = 2125659606;
constexpr int32_t kSymbolTableMagicNumber = 2125658996;
constexpr int32_t kMinimumVersion = 2;
constexpr int32_t kHasInputSymbols = 1;
constexpr int32_t kHasOutputSymbols = 2;
constexpr int32_t kFlagsLimit = 8;
// A stored state takes at least its final weight and arc count, an arc its
// four 32-bit fields: counts beyond what the remaining bytes can hold are
// damage, refused before anything is allocated for them.
constexpr size_t kMinimumStateBytes = 12;
constexpr size_t kArcBytes = 16;

struct DecodeError {
  std::string message;
};

// Inflates one gzip member, at least `kReadBufferBytes` at a time.
std::optional<std::string> inflateMember(std::string_view member, DecodeError& error) {
  z_stream stream{};
  // 16 + 15: a gzip wrapper (not zlib, not raw deflate) with a 32 KiB window.
  if (int status = inflateInit2(&stream, 16 + MAX_WBITS); status != Z_OK) {
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    error.message = "decoder could not start";
    return std::nullopt;
  }
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};

  // Inflated straight into the result, which grows when full. The trailer's
  // size field (the size modulo 2^32) lets it be allocated once. The field
  // is not trusted beyond what deflate can expand the member to, so a
  // damaged or foreign one costs no more than a valid member would.
  std::string out;
  size_t expected = kReadBufferBytes;
  if (member.size() >= kGzipTrailerBytes) {
    uint32_t size = 0;
    std::memcpy(&size, member.data() + member.size() - sizeof size, sizeof size);
    const size_t possible = std::min(member.size() * kLargestDeflateRatio, kLargestReservation);
    expected = std::max(expected, std::min<size_t>(size, possible) + 1);
  }
  out.resize(expected);
  size_t written = 0;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  stream.avail_in = static_cast<uInt>(member.size());
  for (;;) {
    if (out.size() - written < kReadBufferBytes) out.resize(std::max(out.size() * 2, written + kReadBufferBytes));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
    stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, std::numeric_limits<uInt>::max()));
    const uInt offered = stream.avail_out;
    int status = inflate(&stream, Z_NO_FLUSH);
    written += offered - stream.avail_out;
    if (status == Z_STREAM_END) break;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
      error.message = stream.msg != nullptr ? stream.msg : "invalid compressed data";
      return std::nullopt;
    }
    if (status == Z_BUF_ERROR || (stream.avail_in == 0 && stream.avail_out != 0)) {
      error.message = "unexpected end of compressed data";
      return std::nullopt;
    }
  }
  out.resize(written);
  if (stream.avail_in != 0) {
    error.message = "data after the end of the gzip member";
    return std::nullopt;
  }
  return out;
}

// Little-endian reads from the decompressed bytes, each checking that the
// data has not ended.
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view data) : data_(data) {}

  size_t remaining() const { return data_.size() - position_; }

  template <typename T>
  bool read(T& value) {
    if (remaining() < sizeof(T)) return false;
    std::memcpy(&value, data_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }

  // The next `bytes` bytes, consumed, or nothing when fewer remain.
  const char* take(size_t bytes) {
    if (remaining() < bytes) return nullptr;
    const char* at = data_.data() + position_;
    position_ += bytes;
    return at;
  }

  bool readString(std::string& value) {
    int32_t length = 0;
    if (!read(length) || length < 0 || static_cast<size_t>(length) > remaining()) return false;
    value.assign(data_.data() + position_, static_cast<size_t>(length));
    position_ += static_cast<size_t>(length);
    return true;
  }

 private:
  std::string_view data_;
  size_t position_ = 0;
};

// `count` stored arcs (input label, output label, weight, next state, each
// four bytes little-endian) into `arcs`.
void readArcs(const char* stored, uint32_t count, GrammarArc* arcs) {
  if constexpr (std::endian::native == std::endian::little && sizeof(GrammarArc) == kArcBytes &&
                std::is_trivially_copyable_v<GrammarArc>) {
    if (count != 0) std::memcpy(arcs, stored, static_cast<size_t>(count) * kArcBytes);
  } else {
    for (uint32_t a = 0; a < count; ++a, stored += kArcBytes) {
      auto field = [&](int index) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(stored + 4 * index);
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
      };
      arcs[a].ilabel = static_cast<int32_t>(field(0));
      arcs[a].olabel = static_cast<int32_t>(field(1));
      arcs[a].weight = std::bit_cast<float>(field(2));
      arcs[a].nextstate = static_cast<int32_t>(field(3));
    }
  }
}

struct ParseError {
  std::string message;
};

// A cost of the tropical semiring: any number but minus infinity (+infinity
// is "no path"). A NaN compares false with every cost, so a best-path search
// that meets one keeps or drops paths at random; minus infinity makes every
// path through it best whatever else it costs.
bool isTropicalWeight(float weight) { return !std::isnan(weight) && weight != -std::numeric_limits<float>::infinity(); }

constexpr const char* kEndedEarly = "data ends early";

// Reads a symbol table only to step over it: labels are bytes of text, so
// the library has no use for symbols.
bool skipSymbolTable(BinaryReader& reader, ParseError& error) {
  int32_t magic = 0;
  std::string text;
  int64_t availableKey = 0;
  int64_t size = 0;
  if (!reader.read(magic) || !reader.readString(text) || !reader.read(availableKey) || !reader.read(size)) {
    error.message = kEndedEarly;
    return false;
  }
  if (magic != kSymbolTableMagicNumber) {
    error.message = "bad symbol table magic number";
    return false;
  }
  for (int64_t i = 0; i < size; ++i) {
    int64_t key = 0;
    if (!reader.readString(text) || !reader.read(key)) {
      error.message = kEndedEarly;
      return false;
    }
  }
  return true;
}

std::optional<Grammar> parseVectorFst(std::string_view data, ParseError& error) {
  BinaryReader reader(data);
  int32_t magic = 0;
  std::string type;
  std::string arcType;
  int32_t version = 0;
  int32_t flags = 0;
  uint64_t properties = 0;
  int64_t start = 0;
  int64_t stateCount = 0;
  int64_t arcCountField = 0;
  if (!reader.read(magic)) {
    error.message = kEndedEarly;
    return std::nullopt;
  }
  if (magic != kFstMagicNumber) {
    error.message = "bad magic number " + std::to_string(magic);
    return std::nullopt;
  }
  if (!reader.readString(type) || !reader.readString(arcType) || !reader.read(version) || !reader.read(flags) ||
      !reader.read(properties) || !reader.read(start) || !reader.read(stateCount) || !reader.read(arcCountField)) {
    error.message = kEndedEarly;
    return std::nullopt;
  }
  if (type != "vector") {
    error.message = "transducer type \"" + type + "\" is not \"vector\"";
    return std::nullopt;
  }
  if (arcType != "standard") {
    error.message = "arc type \"" + arcType + "\" is not \"standard\"";
    return std::nullopt;
  }
  if (version < kMinimumVersion) {
    error.message = "file version " + std::to_string(version) + " is below 2";
    return std::nullopt;
  }
  if (flags < 0 || flags >= kFlagsLimit) {
    error.message = "header flags " + std::to_string(flags) + " are not below 8";
    return std::nullopt;
  }
  if (((flags & kHasInputSymbols) != 0 && !skipSymbolTable(reader, error)) ||
      ((flags & kHasOutputSymbols) != 0 && !skipSymbolTable(reader, error))) {
    return std::nullopt;
  }
  if (stateCount < 0 || static_cast<uint64_t>(stateCount) > reader.remaining() / kMinimumStateBytes ||
      stateCount > INT32_MAX) {
    error.message = stateCount < 0 ? "negative state count" : kEndedEarly;
    return std::nullopt;
  }
  if (start < Grammar::kNoState || start >= stateCount) {
    error.message = "start state " + std::to_string(start) + " outside the " + std::to_string(stateCount) + " states";
    return std::nullopt;
  }

  Grammar grammar;
  grammar.start = static_cast<int32_t>(start);
  grammar.properties = properties;
  grammar.states.resize(static_cast<size_t>(stateCount));

  // First pass: every state's header, its arcs stepped over, so that the
  // arcs are held in one allocation of their exact size.
  const BinaryReader body = reader;
  uint64_t totalArcs = 0;
  for (int64_t s = 0; s < stateCount; ++s) {
    GrammarState& state = grammar.states[static_cast<size_t>(s)];
    int64_t arcCount = 0;
    if (!reader.read(state.finalWeight) || !reader.read(arcCount)) {
      error.message = kEndedEarly;
      return std::nullopt;
    }
    if (!isTropicalWeight(state.finalWeight)) {
      error.message = "state " + std::to_string(s) + " has a final weight that is not a cost";
      return std::nullopt;
    }
    if (arcCount < 0 || static_cast<uint64_t>(arcCount) > reader.remaining() / kArcBytes ||
        arcCount > std::numeric_limits<uint32_t>::max()) {
      error.message = arcCount < 0 ? "state " + std::to_string(s) + " has a negative arc count" : kEndedEarly;
      return std::nullopt;
    }
    state.firstArc = totalArcs;
    state.arcCount = static_cast<uint32_t>(arcCount);
    totalArcs += static_cast<uint64_t>(arcCount);
    reader.take(static_cast<size_t>(arcCount) * kArcBytes);
  }

  // Second pass: the arcs, copied state by state and then checked.
  grammar.arcs.resize(static_cast<size_t>(totalArcs));
  reader = body;
  for (int64_t s = 0; s < stateCount; ++s) {
    GrammarState& state = grammar.states[static_cast<size_t>(s)];
    reader.take(kMinimumStateBytes);
    GrammarArc* arcs = grammar.arcs.data() + state.firstArc;
    readArcs(reader.take(state.arcCount * kArcBytes), state.arcCount, arcs);
    int32_t previousInputLabel = 0;
    for (uint32_t a = 0; a < state.arcCount; ++a) {
      const GrammarArc& arc = arcs[a];
      if (arc.nextstate < 0 || arc.nextstate >= stateCount) {
        error.message = "state " + std::to_string(s) + " has an arc to state " + std::to_string(arc.nextstate) +
                        " outside the " + std::to_string(stateCount) + " states";
        return std::nullopt;
      }
      if (arc.ilabel < 0 || arc.olabel < 0) {
        error.message = "state " + std::to_string(s) + " has an arc with a negative label";
        return std::nullopt;
      }
      if (!isTropicalWeight(arc.weight)) {
        error.message = "state " + std::to_string(s) + " has an arc whose weight is not a cost";
        return std::nullopt;
      }
      if (arc.ilabel == 0) ++state.inputEpsilons;
      if (arc.olabel == 0) ++state.outputEpsilons;
      if (a > 0 && arc.ilabel < previousInputLabel) grammar.inputLabelSorted = false;
      previousInputLabel = arc.ilabel;
    }
  }
  if (hasNegativeSilentCycle(grammar)) {
    error.message = "a cycle of arcs that read and write nothing has a negative cost";
    return std::nullopt;
  }
  return grammar;
}

}  // namespace

GrammarLoad load_gz(std::string_view member) {
  GrammarLoad load;
  DecodeError decodeError;
  std::optional<std::string> decompressed = inflateMember(member, decodeError);
  if (!decompressed) {
    load.error = "bundled grammar is valid gzip: " + decodeError.message;
    return load;
  }
  ParseError parseError;
  load.grammar = parseVectorFst(*decompressed, parseError);
  if (!load.grammar) load.error = "bundled grammar is valid OpenFST binary: " + parseError.message;
  return load;
}

}  // namespace textnorm::fst
