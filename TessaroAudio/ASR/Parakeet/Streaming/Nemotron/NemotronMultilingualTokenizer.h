#pragma once
// Token ids of the multilingual Nemotron recognizer back to text, and the
// spoken language back from the language-tag tokens the model emits (pieces
// "<" + code + ">"). Tags never reach the text; the first tag with a piece
// names the language.
//
// Immutable after construction: one instance may be read from any thread
// and shared by several recognizers.

#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace tessaro {

struct NemotronMultilingualDecoded {
  std::string text;
  // The code of the first language tag, without its angle brackets.
  std::optional<std::string> detectedLanguage;

  bool operator==(const NemotronMultilingualDecoded&) const = default;
};

class NemotronMultilingualTokenizer {
public:
  // Reads the vocabulary with Tokenizer's reader; its errors pass unchanged.
  NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath, std::set<std::int64_t> langTagTokenIds);
  NemotronMultilingualTokenizer(Tokenizer base, std::set<std::int64_t> langTagTokenIds);

  // The pieces of the ids that are not tags (unknown ids skipped), "▁" as a
  // space, horizontal white space trimmed from both ends, then every run of
  // two or more spaces collapsed to one.
  NemotronMultilingualDecoded decode(std::span<const std::int64_t> ids) const;
  // The piece of `id` exactly as the vocabulary holds it, or nullopt.
  std::optional<std::string> rawToken(std::int64_t id) const { return base_.rawToken(id); }
  // The tag id whose piece is exactly "<" + code + ">", or nullopt.
  std::optional<std::int64_t> langTagTokenId(std::string_view languageCode) const;

  // `text` without its first and last user-perceived characters when it
  // begins with "<", ends with ">" and has at least two of them; else unchanged.
  static std::string stripAngleBrackets(std::string_view text);

  const Tokenizer& base() const { return base_; }
  const std::set<std::int64_t>& langTagTokenIds() const { return langTagTokenIds_; }

private:
  Tokenizer base_;
  std::set<std::int64_t> langTagTokenIds_;
};

}  // namespace tessaro
