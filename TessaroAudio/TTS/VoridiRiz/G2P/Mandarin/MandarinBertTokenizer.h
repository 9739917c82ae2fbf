#pragma once
// The character-level tokenizer of the g2pW model's BERT encoder: every
// character is one token, framed by [CLS] and [SEP] and padded with [PAD] to
// a fixed length. "vocab.txt" holds one token per line in id order; a
// carriage return ending a line is dropped, nothing else is trimmed, and only
// the empty text after a final line feed yields no token. Lookups compare
// texts under canonical equivalence.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro {

class MandarinBertTokenizer {
 public:
  static constexpr int defaultMaxLength = 512;

  struct Encoded {
    std::vector<int32_t> inputIds;
    std::vector<int32_t> attentionMask;
    std::vector<int32_t> tokenTypeIds;
    std::vector<int> tokenPositionForChar;  // token index of each kept character
    bool operator==(const Encoded&) const = default;
  };

  class LoadError : public std::runtime_error {
   public:
    enum class Kind { missingSpecialToken, emptyVocab };
    static LoadError missingSpecialToken(const std::string& token);
    static LoadError emptyVocab(const std::filesystem::path& location);
    Kind kind() const { return kind_; }
    // The missing token, or the file's path.
    const std::string& payload() const { return payload_; }

   private:
    LoadError(Kind kind, std::string payload, const std::string& description)
        : std::runtime_error(description), kind_(kind), payload_(std::move(payload)) {}
    Kind kind_;
    std::string payload_;
  };

  // File errors pass through (std::system_error); text that is not UTF-8 is
  // std::runtime_error naming the file.
  static MandarinBertTokenizer load(const std::filesystem::path& vocabURL);
  // Throws LoadError::missingSpecialToken for the first of [CLS], [SEP], [PAD], [UNK] absent.
  explicit MandarinBertTokenizer(std::unordered_map<std::string, int32_t> vocab);

  // Keeps at most maxLength − 2 characters (maxLength ≥ 2).
  Encoded encode(const std::vector<std::string>& chars, int maxLength) const;

  const std::unordered_map<std::string, int32_t>& vocab() const { return vocab_; }
  int32_t clsId() const { return clsId_; }
  int32_t sepId() const { return sepId_; }
  int32_t padId() const { return padId_; }
  int32_t unkId() const { return unkId_; }

 private:
  std::unordered_map<std::string, int32_t> vocab_;
  // The same entries under their composed (NFC) texts, for lookups.
  std::unordered_map<std::string, int32_t> composedVocab_;
  int32_t clsId_ = 0;
  int32_t sepId_ = 0;
  int32_t padId_ = 0;
  int32_t unkId_ = 0;
};

}  // namespace tessaro
