#pragma once
// Byte-pair encoding of vocabulary terms into the CTC model's token ids, from
// the model's "tokenizer.json" (only its BPE model and added tokens are read).
// There is no decoding back to text.
//
// Immutable once made; share it between threads freely.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaro {

class BpeTokenizer {
public:
  class Error : public std::runtime_error {
  public:
    enum class Kind { fileNotFound, invalidJSON, missingField, unsupportedTokenizerType };
    // "tokenizer.json not found at <file path>".
    static Error fileNotFound(const std::filesystem::path& file);
    // "Invalid JSON: <detail>".
    static Error invalidJSON(const std::string& detail);
    // "Missing required field: <field>".
    static Error missingField(const std::string& field);
    // "Unsupported tokenizer type: <type>. Only 'BPE' is supported."
    static Error unsupportedTokenizerType(const std::string& type);
    Kind kind() const { return kind_; }

  private:
    Error(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
  };

  using Merge = std::pair<std::string, std::string>;

  // Reads "tokenizer.json" in `folder`. Throws Error, std::filesystem errors
  // for an unreadable file, and fromJson's errors.
  static std::shared_ptr<const BpeTokenizer> load(const std::filesystem::path& folder);

  // The tokenizer described by the bytes of a tokenizer.json file. Throws
  // Error, or the JSON reader's own failure unchanged: parse_error for bytes
  // that are not JSON, out_of_range for a number beyond a double.
  static std::shared_ptr<const BpeTokenizer> fromJson(std::string_view json);

  BpeTokenizer(std::map<std::string, std::int64_t> vocab, std::vector<Merge> merges,
               std::map<std::string, std::int64_t> addedTokens);

  // Lower-cases the text, applies NFKC, turns every U+0020 into "▁" (and puts
  // one in front when `prependWordBoundary`), splits it into user-perceived
  // characters and merges adjacent symbols by the merge list's priority, then
  // maps each symbol to its id (added tokens first, then the vocabulary, then
  // the id of "<unk>", then 0). `addSpecialTokens` changes nothing: no special
  // token is ever added. Never fails.
  std::vector<std::int64_t> encode(std::string_view text, bool addSpecialTokens = false,
                                   bool prependWordBoundary = false) const;

  const std::map<std::string, std::int64_t>& vocab() const { return vocab_; }
  // In priority order, earlier first.
  const std::vector<Merge>& merges() const { return merges_; }
  const std::map<std::string, std::int64_t>& addedTokens() const { return addedTokens_; }

  static constexpr std::string_view wordBoundary = "\u2581";
  static constexpr std::string_view unknownToken = "<unk>";

private:
  struct MergeHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& pair) const;
  };
  std::int64_t idOf(const std::string& symbol) const;

  std::map<std::string, std::int64_t> vocab_;
  std::vector<Merge> merges_;
  std::map<std::string, std::int64_t> addedTokens_;
  // Each distinct pair with the position of its first entry in merges_; the
  // views point into merges_, which never changes after construction.
  std::unordered_map<std::pair<std::string_view, std::string_view>, std::size_t, MergeHash> mergeRanks_;
};

}  // namespace tessaro
