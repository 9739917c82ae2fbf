#pragma once
// Text to the NeuTTS language model's token ids, from the voice's
// "tokenizer.json": the text is split into pieces by the file's split
// pattern (or the default one), each piece's UTF-8 bytes become printable
// substitute characters, neighbouring symbols merge by ranked pair merges,
// and the merged symbols are looked up in the vocabulary. No special tokens
// are recognised and none is added.
//
// Immutable once built: share it between threads freely.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class NeuTtsBpeTokenizer {
public:
  class TokenizerError : public std::runtime_error {
  public:
    // "Malformed tokenizer.json: " + detail.
    static TokenizerError malformedTokenizerJson(const std::string& detail);

  private:
    using std::runtime_error::runtime_error;
  };

  // The split pattern does not compile: "Invalid split pattern: " + the
  // regular-expression engine's error name.
  class PatternError : public std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static constexpr std::string_view defaultPattern =
      R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

  // Reads the file. Throws the file system's error (std::system_error), the
  // JSON reader's error unchanged, TokenizerError ("root is not an object",
  // "missing model.vocab", "missing model.merges", tested in that order) or
  // PatternError.
  explicit NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJson);
  // The same from the file's bytes.
  static std::shared_ptr<const NeuTtsBpeTokenizer> fromJson(std::string_view json);

  ~NeuTtsBpeTokenizer();
  NeuTtsBpeTokenizer(NeuTtsBpeTokenizer&&) noexcept;
  NeuTtsBpeTokenizer& operator=(NeuTtsBpeTokenizer&&) noexcept;

  // The ids of every piece in order; symbols without an id are dropped.
  // Never fails (bytes that are not UTF-8 are read as U+FFFD).
  std::vector<int64_t> encode(std::string_view text) const;

  // The pattern's matches, left to right, without overlap.
  std::vector<std::string> pieces(std::string_view text) const;
  // One substitute symbol per UTF-8 byte of the piece.
  static std::vector<std::string> mapBytes(std::string_view piece);
  // Merges the lowest-ranked neighbouring pair, the leftmost among equal
  // ranks, one pair at a time, until no pair has a rank.
  std::vector<std::string> bpe(std::vector<std::string> symbols) const;

  // The substitute character of each byte value.
  static const std::array<std::string, 256>& byteChars();

  const std::string& splitPattern() const { return splitPattern_; }
  // "a b" (the two symbols joined by one blank) → rank, lower merges first.
  const std::unordered_map<std::string, int64_t>& mergeRanks() const { return mergeRank_; }
  const std::unordered_map<std::string, int64_t>& vocab() const { return vocab_; }

private:
  NeuTtsBpeTokenizer() = default;
  void read(std::string_view json);
  int64_t rankOf(const std::string& left, const std::string& right, std::string& key) const;

  std::unordered_map<std::string, int64_t> vocab_;
  std::unordered_map<std::string, int64_t> mergeRank_;
  std::string splitPattern_;
  struct CompiledPattern;
  std::unique_ptr<CompiledPattern> pattern_;
};

}  // namespace tessaro
