/*
 * Builds the polyphone catalog from text in two phases. A line pass collects the characters in
 * order of first appearance, the set of distinct readings, and each character's readings in file
 * order. The sorted readings then become labels_, and each character's readings are turned into
 * label numbers with duplicates dropped. The first malformed line throws, so a catalog that gets
 * constructed holds every line. Lookups return nothing for unknown characters or out-of-range
 * labels rather than throwing.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"

#include <algorithm>
#include <map>
#include <set>

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {

MandarinPolyphoneCatalog::LoadError MandarinPolyphoneCatalog::LoadError::malformed(const std::string& detail) {
  return LoadError(detail);
}

MandarinPolyphoneCatalog::MandarinPolyphoneCatalog(std::string_view text) {
  std::set<std::string> readings;
  std::unordered_map<std::string, std::vector<std::string>> readingsByChar;
  const auto trim = [](std::string_view piece) {
    return MandarinText::trimmed(piece, MandarinText::isHorizontalWhiteSpace);
  };

  std::size_t lineStart = 0;
  // The <= lets a last line with no line end be read. Afterwards lineStart is size + 1 and the
  // loop stops. A final "\n", and the gap inside "\r\n", each give an empty line that is skipped.
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    // Trimming comes before the '#' test, so indented comment lines are skipped as well.
    const std::string line = trim(text.substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    if (line.empty() || line[0] == '#') continue;

    // The first tab or space ends the hanzi column, and that column must hold exactly one grapheme
    // cluster. Everything after it, trimmed, is the reading, with any inner spaces kept.
    const std::size_t separator = line.find_first_of("\t ");
    if (separator == std::string::npos) {
      throw LoadError::malformed("expected '<hanzi><sep><bopomofo>', got '" + line + "'");
    }
    const std::string hanzi = line.substr(0, separator);
    if (MandarinText::characterCount(hanzi) != 1) {
      throw LoadError::malformed("expected single hanzi in column 1, got '" + hanzi + "'");
    }
    const std::string reading = trim(std::string_view(line).substr(separator + 1));
    if (reading.empty()) throw LoadError::malformed("empty bopomofo for '" + hanzi + "'");

    if (!charIndex_.contains(hanzi)) {
      // charIndex_ maps each character to its position in chars_.
      charIndex_[hanzi] = int(chars_.size());
      chars_.push_back(hanzi);
    }
    readings.insert(reading);
    // Duplicates are kept here and dropped when the candidates are built.
    readingsByChar[hanzi].push_back(reading);
  }

  // std::string orders by unsigned bytes, which for UTF-8 is code point order.
  labels_.assign(readings.begin(), readings.end());
  // Maps each reading to its position in the sorted labels_, which is its class number.
  std::map<std::string, int> labelNumber;
  for (std::size_t i = 0; i < labels_.size(); ++i) labelNumber[labels_[i]] = int(i);
  for (const std::string& hanzi : chars_) {
    std::vector<int>& candidates = candidatesByChar_[hanzi];
    for (const std::string& reading : readingsByChar[hanzi]) {
      const int number = labelNumber[reading];
      // A line that repeats a character and reading adds that label once. Candidates keep the
      // order of each reading's first line.
      if (std::find(candidates.begin(), candidates.end(), number) == candidates.end()) candidates.push_back(number);
    }
  }
}

MandarinPolyphoneCatalog MandarinPolyphoneCatalog::load(const std::filesystem::path& file) {
  const std::string text = readFileContents(file);
  // Checked before parsing, so trimming never sees ill-formed bytes turned into U+FFFD.
  if (!MandarinText::isValidUtf8(text)) throw std::runtime_error(file.string() + " is not valid UTF-8 text");
  return MandarinPolyphoneCatalog(text);
}

std::optional<std::vector<int>> MandarinPolyphoneCatalog::candidates(std::string_view character) const {
  const auto found = candidatesByChar_.find(std::string(character));
  if (found == candidatesByChar_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofo(int label) const {
  // Negative labels and labels at or past the label count give nothing.
  if (label < 0 || std::size_t(label) >= labels_.size()) return std::nullopt;
  return labels_[std::size_t(label)];
}

std::optional<std::string> MandarinPolyphoneCatalog::bopomofoDigitForm(int label) const {
  const auto reading = bopomofo(label);
  if (!reading) return std::nullopt;
  return toneDigitForm(*reading);
}

std::string MandarinPolyphoneCatalog::toneDigitForm(std::string_view reading) {
  // Empty text has no last character to test, so it comes back empty.
  if (reading.empty()) return std::string(reading);
  const std::vector<std::string> characters = MandarinText::characters(reading);
  const std::string& last = characters.back();
  // head is the reading without its last grapheme cluster. Only a last cluster that is exactly one
  // of the four marks is replaced by a digit.
  std::string head(reading.substr(0, reading.size() - last.size()));
  if (last == "\u02CA") return head + "2";
  if (last == "\u02C7") return head + "3";
  if (last == "\u02CB") return head + "4";
  if (last == "\u02D9") return head + "5";
  // With no mark, the whole reading is kept and 1 is appended.
  return std::string(reading) + "1";
}

}  // namespace tessaro
