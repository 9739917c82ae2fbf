#pragma once
// A user's fixes for the reading of Chinese words. File format, one entry per
// line (LF or CR LF): a word, then one or more tokens separated by white
// space; a token is pinyin with a tone digit (yin2) or "@" and Kokoro
// bopomofo symbols (@ㄣ4). Blank lines and lines starting with "#" are skipped.
// Every failure is VoridiRizError::inputProcessingFailed with a detail
// starting "MandarinCustomLexicon: ".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"

namespace tessaro {

class MandarinCustomLexicon {
 public:
  // A ready Kokoro symbol string, used as written.
  struct Bopomofo {
    std::string text;
    bool operator==(const Bopomofo&) const = default;
  };
  using Token = std::variant<MandarinPinyinNormalizer::Syllable, Bopomofo>;
  // Ordered by code point, so validation meets the words in a fixed order.
  using Entries = std::map<std::string, std::vector<Token>>;

  struct Match {
    std::size_t length;  // characters matched
    std::vector<Token> tokens;
  };

  MandarinCustomLexicon() = default;
  // Takes the tokens as they are.
  explicit MandarinCustomLexicon(Entries entries);
  // Validates and parses every token text, words in code-point order; throws VoridiRizError.
  static MandarinCustomLexicon fromTokenTexts(const std::map<std::string, std::vector<std::string>>& entries);

  // A byte-order mark at the file's start is dropped. Throws VoridiRizError
  // for content, std::system_error when the file cannot be read.
  static MandarinCustomLexicon load(const std::filesystem::path& file);
  static MandarinCustomLexicon parse(std::string_view text);

  static const MandarinCustomLexicon& empty();
  bool isEmpty() const { return entries_.empty(); }

  // The longest word starting at `start`; nothing when none does.
  std::optional<Match> longestMatch(const std::vector<std::string>& characters, std::size_t start) const;

  // This lexicon overlaid with the other: the other's word wins where both define it.
  MandarinCustomLexicon merged(const MandarinCustomLexicon& other) const;

  const Entries& entries() const { return entries_; }
  std::size_t maxKeyCharCount() const { return maxKeyCharCount_; }

  bool operator==(const MandarinCustomLexicon& other) const { return entries_ == other.entries_; }

 private:
  Entries entries_;
  std::size_t maxKeyCharCount_ = 0;
};

}  // namespace tessaro
