#pragma once
// The polyphonic characters the g2pW model disambiguates, with their
// candidate readings, read from "POLYPHONIC_CHARS.txt": one "<hanzi><tab or
// space><bopomofo with tone mark>" per line, "#" comments, CR and LF line ends.
// A label's position in the sorted label list is the model's class number.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class MandarinPolyphoneCatalog {
 public:
  // what() is "POLYPHONIC_CHARS.txt parse error: " + detail.
  class LoadError : public std::runtime_error {
   public:
    static LoadError malformed(const std::string& detail);
    const std::string& detail() const { return detail_; }

   private:
    explicit LoadError(std::string detail)
        : std::runtime_error("POLYPHONIC_CHARS.txt parse error: " + detail), detail_(std::move(detail)) {}
    std::string detail_;
  };

  // Throws LoadError at the first malformed line; nothing is built then.
  explicit MandarinPolyphoneCatalog(std::string_view text);
  // File errors pass through unchanged (std::system_error); text that is not
  // UTF-8 is std::runtime_error naming the file.
  static MandarinPolyphoneCatalog load(const std::filesystem::path& file);

  // Label positions of a character in file order, or nothing when it is not in the catalog.
  std::optional<std::vector<int>> candidates(std::string_view character) const;
  std::optional<std::string> bopomofo(int label) const;
  std::optional<std::string> bopomofoDigitForm(int label) const;

  // ㄒㄧㄥˊ → ㄒㄧㄥ2, ㄉㄜ˙ → ㄉㄜ5; a last character without a mark is the first tone: ㄇㄚ → ㄇㄚ1.
  static std::string toneDigitForm(std::string_view reading);

  // Distinct characters in order of first appearance.
  const std::vector<std::string>& chars() const { return chars_; }
  // Distinct readings sorted by code point (UTF-8 byte order).
  const std::vector<std::string>& labels() const { return labels_; }
  const std::unordered_map<std::string, std::vector<int>>& candidatesByChar() const { return candidatesByChar_; }
  const std::unordered_map<std::string, int>& charIndex() const { return charIndex_; }

 private:
  std::vector<std::string> chars_;
  std::vector<std::string> labels_;
  std::unordered_map<std::string, std::vector<int>> candidatesByChar_;
  std::unordered_map<std::string, int> charIndex_;
};

}  // namespace tessaro
