/*
 * Walks a ggml model file from the magic to its last byte, checking every count and length against
 * the bytes that remain and against bounds the library can compute with. Reader keeps the file
 * size and a running offset and throws Invalid before any read or skip would pass the end. The
 * section checks must run in file order (hyper-parameters, front end, vocabulary, tensors), each
 * consuming exactly its own bytes. check turns a missing file into modelMissing and any Invalid
 * into modelInvalid carrying its reason.
 */
#include "app/Engines/ParakeetModelFile.h"

#include "app/Engines/ParakeetError.h"

#include "ggml.h"

#include <array>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

// The bounds the parakeet library's graphs and allocations can live with.
constexpr std::int32_t maxVocabulary = 1 << 20;
// Each bound is checked with within(), so both ends are allowed.
constexpr std::int32_t maxDimension = 1 << 16;
constexpr std::int32_t maxLayers = 256;
constexpr std::uint32_t maxPieceLength = 4096;
constexpr std::int32_t maxNameLength = 512;
// The graph halves the mel bands three times.
constexpr std::int32_t subsampling = 8;
// The library sizes its weight context for at most two LSTM layers.
constexpr std::int32_t maxPredictionLayers = 2;
// Tensors: the pre-encoder, each conformer layer, the embedding, each LSTM
// layer, the joint network.
constexpr std::int64_t preEncoderTensors = 12;
constexpr std::int64_t tensorsPerLayer = 29;
constexpr std::int64_t tensorsPerLstmLayer = 3;
constexpr std::int64_t jointTensors = 6;

// Thrown only inside this file and caught only by check, which rewraps its reason.
struct Invalid {
  std::string reason;
};

class Reader {
public:
  // The size comes from the filesystem, not from the stream, so remaining() bounds every later
  // read and skip; failing to open or stat the file gives "it cannot be read".
  explicit Reader(const fs::path& file) : in_(file, std::ios::binary) {
    std::error_code error;
    size_ = fs::file_size(file, error);
    if (!in_ || error) throw Invalid{"it cannot be read"};
  }

  // Never wraps below zero: need() rejects a count before offset_ grows past size_.
  std::uint64_t remaining() const { return size_ - offset_; }
  bool atEnd() const { return offset_ == size_; }

  template <typename T>
  T read() {
    T value{};
    // Copies sizeof(T) raw bytes into the value; a short file throws before any read.
    bytes(&value, sizeof value);
    return value;
  }

  void bytes(void* out, std::uint64_t count) {
    need(count);
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    if (!in_) throw Invalid{"it cannot be read"};
    offset_ += count;
  }

  // Checks against the file end first, then seeks to the absolute offset, so skipping weights
  // reads none of them.
  void skip(std::uint64_t count) {
    need(count);
    offset_ += count;
    in_.seekg(static_cast<std::streamoff>(offset_));
    if (!in_) throw Invalid{"it cannot be read"};
  }

private:
  // Compares with the bytes left rather than adding count to offset_, so a huge count cannot
  // overflow the sum.
  void need(std::uint64_t count) const {
    if (count > remaining()) throw Invalid{"it is cut short"};
  }

  std::ifstream in_;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
};

void require(bool condition, const char* reason) {
  if (!condition) throw Invalid{reason};
}

bool within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

struct Hyperparameters {
  std::int32_t vocabulary, audioContext, state, heads, layers, mels, ftype, fft, subsampling, channels, kernel,
      predState, predLayers, durations, maxTokens;
};

// The fifteen int32 values are read in the order of Hyperparameters' fields, so values[14] is
// maxTokens.
Hyperparameters readHyperparameters(Reader& reader) {
  std::array<std::int32_t, 15> values{};
  for (auto& value : values) value = reader.read<std::int32_t>();
  const Hyperparameters h{values[0], values[1], values[2],  values[3],  values[4],  values[5],  values[6], values[7],
                          values[8], values[9], values[10], values[11], values[12], values[13], values[14]};
  require(within(h.vocabulary, 1, maxVocabulary), "its vocabulary size is out of range");
  require(within(h.audioContext, 1, maxVocabulary), "its audio context is out of range");
  // The width must split evenly into twice the head count: a width of 1024 with 8 heads passes
  // (1024 % 16 == 0), while 1000 fails (remainder 8).
  require(within(h.heads, 1, maxLayers) && within(h.state, 2, maxDimension) && h.state % (2 * h.heads) == 0,
          "its encoder width does not split into its attention heads");
  require(within(h.layers, 1, maxLayers), "its encoder layer count is out of range");
  // The band count must be a multiple of 8 and the file's own subsampling field must equal 8: 80
  // bands pass, 84 fail.
  require(within(h.mels, subsampling, maxDimension) && h.mels % subsampling == 0 && h.subsampling == subsampling,
          "its mel bands do not fit the encoder's subsampling");
  require(within(h.fft, 2, maxDimension), "its FFT size is out of range");
  require(within(h.channels, 1, maxDimension), "its subsampling channel count is out of range");
  require(within(h.kernel, 1, maxLayers) && h.kernel % 2 == 1, "its convolution kernel is not an odd size");
  require(within(h.predState, 1, maxDimension), "its prediction network width is out of range");
  require(within(h.predLayers, 1, maxPredictionLayers), "its prediction network layer count is out of range");
  require(within(h.durations, 1, maxLayers), "its duration count is out of range");
  require(within(h.maxTokens, 1, maxDimension), "its tokens-per-frame limit is out of range");
  return h;
}

void checkFrontEnd(Reader& reader, const Hyperparameters& h) {
  const auto bands = reader.read<std::int32_t>();
  const auto bins = reader.read<std::int32_t>();
  // The bin count must be fft / 2 + 1, e.g. 257 bins for an FFT size of 512.
  require(bands == h.mels && bins == h.fft / 2 + 1, "its mel filter bank does not match its FFT size");
  // The product is taken in 64 bits; at most 65536 × 32769 × 4 bytes, and skip still rejects
  // anything beyond the file.
  reader.skip(std::uint64_t(bands) * std::uint64_t(bins) * sizeof(float));
  const auto window = reader.read<std::int32_t>();
  require(within(window, 1, h.fft), "its analysis window does not fit its FFT size");
  reader.skip(std::uint64_t(window) * sizeof(float));
  // The duration values themselves are not checked, only that the file holds them.
  reader.skip(std::uint64_t(h.durations) * sizeof(std::uint32_t));
}

void checkVocabulary(Reader& reader, const Hyperparameters& h) {
  // The blank token's id is the piece count, and the embedding has a row
  // for every piece and the blank: both counts must agree.
  require(reader.read<std::int32_t>() == h.vocabulary, "its vocabulary does not match its size");
  // Each piece length is bounded before it is skipped, so the loop cannot seek past the end by
  // more than one rejected piece.
  for (std::int32_t i = 0; i < h.vocabulary; ++i) {
    const auto length = reader.read<std::uint32_t>();
    require(length <= maxPieceLength, "a vocabulary piece is too long");
    reader.skip(length);
  }
}

void checkTensors(Reader& reader, const Hyperparameters& h) {
  // Counts the pre-encoder, each encoder layer, one embedding, each LSTM layer and the joint
  // network: 24 layers and 2 LSTM layers give 12 + 696 + 1 + 6 + 6 = 721.
  const std::int64_t expected = preEncoderTensors + tensorsPerLayer * h.layers + 1 +
                                tensorsPerLstmLayer * h.predLayers + jointTensors;
  std::set<std::string> names;
  // Records are read until the offset equals the size exactly; trailing bytes too few for a whole
  // record fail as "cut short".
  while (!reader.atEnd()) {
    const auto dimensions = reader.read<std::int32_t>();
    const auto nameLength = reader.read<std::int32_t>();
    const auto type = reader.read<std::int32_t>();
    require(within(dimensions, 1, 4) && within(nameLength, 1, maxNameLength), "a tensor record is damaged");
    // Rejects types that ggml reports with a zero size or block, so the block and row-size
    // arithmetic below has sound divisors.
    require(type >= 0 && type < GGML_TYPE_COUNT && ggml_type_size(ggml_type(type)) > 0 &&
                ggml_blck_size(ggml_type(type)) > 0,
            "a tensor has an unknown type");
    std::array<std::int64_t, 4> extent{1, 1, 1, 1};
    for (std::int32_t d = 0; d < dimensions; ++d) {
      extent[d] = reader.read<std::int32_t>();
      require(within(std::int32_t(extent[d]), 1, maxVocabulary * 8), "a tensor has an impossible shape");
    }
    // The first extent must hold whole blocks of the type: a type with blocks of 32 needs a
    // multiple of 32.
    require(extent[0] % ggml_blck_size(ggml_type(type)) == 0, "a tensor has an impossible shape");
    std::string name(static_cast<size_t>(nameLength), '\0');
    reader.bytes(name.data(), name.size());
    // Duplicates are rejected here; together with the final count, the file holds exactly the
    // expected number of distinct names, though the names themselves are never compared with a
    // list.
    require(names.insert(name).second, "a tensor appears twice");
    // At most 2^23 × 2^23 elements of at most a few bytes: no overflow.
    const std::uint64_t rows = std::uint64_t(extent[1]) * std::uint64_t(extent[2]) * std::uint64_t(extent[3]);
    // With each extent at most 2^23, the row count is bounded so the byte size below stays within
    // 64 bits.
    require(rows <= std::uint64_t(maxVocabulary) * 8, "a tensor has an impossible shape");
    reader.skip(ggml_row_size(ggml_type(type), extent[0]) * rows);
  }
  // Too few or too many tensors both fail here, after the whole file has been walked.
  require(std::int64_t(names.size()) == expected, "it does not hold every weight of the model");
}

}  // namespace

// Any missing, unreadable or shorter-than-four-byte file makes the read fail and yields false.
bool ParakeetModelFile::hasMagic(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint32_t value = 0;
  return in.read(reinterpret_cast<char*>(&value), sizeof value) && value == magic;
}

void ParakeetModelFile::check(const fs::path& file) {
  std::error_code error;
  // A nonexistent path or a directory gives modelMissing; the error code only keeps the call from
  // throwing.
  if (!fs::is_regular_file(file, error)) throw ParakeetError::modelMissing(file.string());
  try {
    Reader reader(file);
    require(reader.read<std::uint32_t>() == magic, "it is not a ggml model file");
    const Hyperparameters h = readHyperparameters(reader);
    checkFrontEnd(reader, h);
    checkVocabulary(reader, h);
    checkTensors(reader, h);
  } catch (const Invalid& invalid) {
    throw ParakeetError::modelInvalid(file.string(), invalid.reason);
  }
}

}  // namespace tolvane
