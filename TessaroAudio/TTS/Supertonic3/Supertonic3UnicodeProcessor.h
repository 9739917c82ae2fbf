#pragma once
// Turns Supertonic-3 input text into what its models read: the text is
// cleaned, given a final mark and wrapped in language tags, and each Unicode
// scalar becomes one id through the table of "unicode_indexer.json", in rows
// of 128 positions with a mask of the valid ones. Immutable; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro {

struct Supertonic3UnicodeProcessor {
  // Element v is the id of the scalar whose value is v; scalars at or beyond
  // the table's end have the id −1.
  std::vector<int64_t> indexer;

  struct Encoded {
    std::vector<std::vector<int64_t>> ids;          // n rows of 128 ids, 0 after the text
    std::vector<std::vector<std::vector<float>>> mask;  // n one-row matrices of 128 values
  };

  // Reads the table: a JSON array of whole numbers. Anything else throws
  // Supertonic3Error::unicodeIndexerLoadFailed naming the file.
  static Supertonic3UnicodeProcessor load(const std::filesystem::path& file);

  // One text per language code, paired by position. Throws
  // Supertonic3Error::unsupportedLanguage for a code outside
  // Supertonic3Constants::availableLanguages() (exact comparison), and
  // std::invalid_argument when the two lists differ in length. A prepared
  // text longer than 128 scalars is cut to its first 128.
  Encoded encode(const std::vector<std::string>& texts, const std::vector<std::string>& languages) const;
  // encode() of texts preprocess() already prepared.
  Encoded encodePrepared(const std::vector<std::string>& preparedTexts) const;

  // The cleaned text in its tags: "<en>Hello world.</en>". Never fails and
  // does not check the language.
  static std::string preprocess(const std::string& text, const std::string& lang);
  // Throws Supertonic3Error::unsupportedLanguage unless `lang` is available.
  static void checkLanguage(const std::string& lang);
  // The number of Unicode scalars of UTF-8 `text`.
  static int64_t scalarCount(const std::string& text);
  // One single-row matrix per length: min(length, maxLen) ones, then zeros.
  static std::vector<std::vector<std::vector<float>>> mask(const std::vector<int64_t>& lengths, int64_t maxLen);
};

}  // namespace tessaro
