#pragma once
// The Mandarin pronunciation dictionary: words and single characters to
// tone-marked pinyin, read from "pinyin_single.bin" and "pinyin_phrases.bin".
//
// Single-character file, per record: u32 LE scalar, u8 count N, then N times
// (u8 length L, L bytes UTF-8). Phrase file, per record: u16 LE key length K,
// K bytes UTF-8 key, u8 count N, then N times (u8 length L, L bytes UTF-8).
// No header, no padding; a later record for the same key wins.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class MandarinPinyinDict {
 public:
  using Phrases = std::unordered_map<std::string, std::vector<std::string>>;
  using Singles = std::unordered_map<uint32_t, std::vector<std::string>>;

  // what() is "Mandarin G2P dict " + place + " is truncated".
  class LoadError : public std::runtime_error {
   public:
    explicit LoadError(const std::string& place)
        : std::runtime_error("Mandarin G2P dict " + place + " is truncated"), place_(place) {}
    const std::string& place() const { return place_; }

   private:
    std::string place_;
  };

  MandarinPinyinDict(Phrases phrases, Singles singles);

  // Reads and parses the single-character file, then the phrase file. File
  // errors pass through (std::filesystem::filesystem_error); parse errors are LoadError.
  static MandarinPinyinDict load(const std::filesystem::path& singlesPath, const std::filesystem::path& phrasesPath);
  static Singles parseSingles(std::string_view bytes);
  static Phrases parsePhrases(std::string_view bytes);

  const Phrases& phrases() const { return phrases_; }
  const Singles& singles() const { return singles_; }
  // Characters of the longest phrase key, at least 1.
  int maxPhraseCharCount() const { return maxPhraseCharCount_; }

 private:
  Phrases phrases_;
  Singles singles_;
  int maxPhraseCharCount_ = 1;
};

}  // namespace tessaro
