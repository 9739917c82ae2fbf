#pragma once
// Token ids of the transducer models back to text: a map from id to
// vocabulary piece, read from a JSON object of decimal ids to pieces
// ("vocab.json"), and the rule that the word marker "▁" (U+2581) becomes a
// space. It knows nothing of special tokens: callers keep blank,
// end-of-utterance and language-tag ids out of what they decode.
//
// Immutable after construction: one instance may be read from any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaro {

// A vocabulary document that parses as JSON but is not an object of text values.
class TokenizerError : public std::runtime_error {
public:
  // "Vocabulary file <path> is not a JSON object of token pieces: <problem>".
  TokenizerError(const std::filesystem::path& file, const std::string& problem);
};

class Tokenizer {
public:
  // Reads and indexes the vocabulary file. Throws std::filesystem::filesystem_error
  // when it cannot be read, nlohmann::json::parse_error when it is not JSON
  // (out_of_range for a number beyond a double), TokenizerError when it is
  // not an object whose values are all texts.
  explicit Tokenizer(const std::filesystem::path& vocabPath);
  // The same from the document's text; `source` names it in errors.
  static Tokenizer fromJson(std::string_view document, const std::filesystem::path& source);

  // The pieces of the ids found in the vocabulary, concatenated (unknown ids
  // skipped), every "▁" replaced by a space, and horizontal white space
  // trimmed from both ends (line breaks stay).
  std::string decode(std::span<const std::int64_t> ids) const;
  // decode() in two steps, for callers that extend a transcript token by
  // token: append the piece of `id` with its markers as spaces (nothing for
  // an unknown id) to `spaced`; the transcript is then finishText(spaced).
  void appendSpacedPiece(std::string& spaced, std::int64_t id) const;
  static std::string finishText(std::string_view spaced);
  // The piece of one id, or nullopt for an unknown id.
  std::optional<std::string> piece(std::int64_t id) const;
  // The same lookup, under the name recognizers use for raw per-token strings.
  std::optional<std::string> rawToken(std::int64_t id) const { return piece(id); }

  // The document's members as read; names that are not decimal ids included.
  const std::map<std::string, std::string>& vocab() const { return vocab_; }
  // The members whose names are decimal ids in 64 bits ("+" or "-" allowed).
  const std::unordered_map<std::int64_t, std::string>& idToToken() const { return idToToken_; }

private:
  Tokenizer() = default;
  std::map<std::string, std::string> vocab_;
  std::unordered_map<std::int64_t, std::string> idToToken_;
};

}  // namespace tessaro
