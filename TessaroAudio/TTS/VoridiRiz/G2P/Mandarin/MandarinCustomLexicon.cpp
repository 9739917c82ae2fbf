/*
 * Builds a user lexicon that maps words to readings and answers longest-prefix lookups on it. Data
 * flows load → parse → fromTokenTexts → constructor. load checks that the file is UTF-8 and strips
 * a byte-order mark. parse splits each line into a word and its token texts. fromTokenTexts checks
 * every token against the pinyin parser and the bopomofo symbol set. The constructor records the
 * character count of the longest word, which bounds longestMatch. Every content error goes through
 * failure, so all details share one prefix.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinCustomLexicon.h"

#include <set>
#include <unordered_set>

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBopomofoMap.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

namespace tessaro {

namespace {

VoridiRizError failure(const std::string& detail) {
  return VoridiRizError::inputProcessingFailed("MandarinCustomLexicon: " + detail);
}

// Every character of the voice's initial and final symbols, the tone digits
// and the punctuation the pipeline keeps. Tone marks are not among them.
const std::unordered_set<std::string>& allowedBopomofoCharacters() {
  // The set is built once from the bopomofo map's own tables, so a symbol added there is accepted
  // here without any change. Each symbol is split into characters because tokens are checked one
  // character at a time.
  static const std::unordered_set<std::string> set = [] {
    std::unordered_set<std::string> built;
    for (const auto& [initial, symbol] : MandarinBopomofoMap::initialMap()) {
      for (const auto& character : MandarinText::characters(symbol)) built.insert(character);
    }
    for (const auto& [final, symbol] : MandarinBopomofoMap::finalMap()) {
      for (const auto& character : MandarinText::characters(symbol)) built.insert(character);
    }
    for (const char digit : std::string("12345")) built.insert(std::string(1, digit));
    for (const auto& mark : MandarinBopomofoMap::allowedPunctuation()) built.insert(mark);
    return built;
  }();
  return set;
}

MandarinCustomLexicon::Token parseToken(const std::string& word, const std::string& token) {
  if (token.empty()) throw failure("'" + word + "' has an empty token");
  // A leading '@' marks a ready bopomofo text, which is kept exactly as written once every
  // character is in the allowed set. For example, "@ㄣ4" passes, while a Latin letter or a tone
  // mark fails.
  if (token[0] == '@') {
    const std::string rest = token.substr(1);
    if (rest.empty()) throw failure("'" + word + "' has a bare '@' token");
    for (const std::string& character : MandarinText::characters(rest)) {
      if (!allowedBopomofoCharacters().contains(character)) {
        throw failure("'" + word + "' bopomofo token contains char '" + character +
                      "' that is not in the v1.1-zh vocab");
      }
    }
    return MandarinCustomLexicon::Bopomofo{rest};
  }
  // A pinyin token must pass two checks: parseDigitForm must accept it, and encode must be able to
  // spell its base. A token that parses but cannot be spelled therefore fails at load time,
  // instead of being dropped later when the text is spoken.
  const auto syllable = MandarinPinyinNormalizer::parseDigitForm(token);
  if (!syllable) {
    throw failure("'" + word + "' has invalid pinyin token '" + token + "' (expected base+tone-digit, e.g. 'zi4')");
  }
  if (!MandarinBopomofoMap::encode(syllable->base, syllable->tone, false)) {
    throw failure("'" + word + "' token '" + token + "' parsed but MandarinBopomofoMap can't encode it");
  }
  return *syllable;
}

// Splits at runs of any Unicode white space.
std::vector<std::string> fields(std::string_view line) {
  // Scalars are appended to the field one by one, and a field is pushed only when it is non-empty.
  // So white space at the start or end, or repeated white space, never yields an empty field.
  std::vector<std::string> out;
  std::string current;
  for (const char32_t scalar : MandarinText::scalars(line)) {
    if (MandarinText::isWhiteSpace(scalar)) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      MandarinText::appendScalar(current, scalar);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace

MandarinCustomLexicon::MandarinCustomLexicon(Entries entries) : entries_(std::move(entries)) {
  // maxKeyCharCount_ counts characters, not bytes, to match longestMatch, which counts positions
  // in a vector of characters. An empty lexicon leaves it at 0.
  for (const auto& [word, tokens] : entries_)
    maxKeyCharCount_ = std::max(maxKeyCharCount_, MandarinText::characterCount(word));
}

MandarinCustomLexicon MandarinCustomLexicon::fromTokenTexts(
    const std::map<std::string, std::vector<std::string>>& entries) {
  Entries parsed;
  for (const auto& [word, tokens] : entries) {
    // parse never produces an empty word or an empty token list, because it requires at least two
    // fields. These checks guard callers that pass a map directly.
    if (word.empty()) throw failure("empty word");
    if (tokens.empty()) throw failure("'" + word + "' has no tokens");
    std::vector<Token> list;
    list.reserve(tokens.size());
    for (const std::string& token : tokens) list.push_back(parseToken(word, token));
    parsed[word] = std::move(list);
  }
  return MandarinCustomLexicon(std::move(parsed));
}

MandarinCustomLexicon MandarinCustomLexicon::load(const std::filesystem::path& file) {
  const std::string bytes = readFileContents(file);
  if (!MandarinText::isValidUtf8(bytes)) throw failure("file is not valid UTF-8 at " + file.string());
  // Editors may start a UTF-8 file with a byte-order mark. Kept, it would
  // be part of the first word, which then never matches, or make a first
  // comment line an entry that fails.
  std::string_view text = bytes;
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  return parse(text);
}

MandarinCustomLexicon MandarinCustomLexicon::parse(std::string_view text) {
  std::map<std::string, std::vector<std::string>> collected;
  std::size_t lineNumber = 0;
  std::size_t lineStart = 0;
  // Lines are cut at LF. A last line with no LF is still read, and text that ends in LF adds no
  // empty line after it.
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    ++lineNumber;
    // A CR is removed only from a line that ended at an LF, which is how CR LF files are read.
    if (lineEnd < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    const std::string trimmedLine = MandarinText::trimmed(line, MandarinText::isHorizontalWhiteSpace);
    // lineNumber also counts skipped lines, so error messages name the real line of the file. '#'
    // starts a comment only as the first character after trimming.
    if (trimmedLine.empty() || trimmedLine[0] == '#') continue;
    std::vector<std::string> parts = fields(trimmedLine);
    if (parts.size() < 2) {
      throw failure("line " + std::to_string(lineNumber) + " has no tokens: '" + trimmedLine + "'");
    }
    std::string word = parts.front();
    // Duplicate words are rejected within one text; merged is the way one lexicon overrides
    // another.
    if (collected.contains(word)) {
      throw failure("duplicate word '" + word + "' on line " + std::to_string(lineNumber));
    }
    parts.erase(parts.begin());
    collected.emplace(std::move(word), std::move(parts));
  }
  return fromTokenTexts(collected);
}

const MandarinCustomLexicon& MandarinCustomLexicon::empty() {
  static const MandarinCustomLexicon instance;
  return instance;
}

// Tries lengths from the longest possible down to 1 and returns the first that is a key. Example:
// with maxKeyCharCount_ 3, five characters and start 3, it tries lengths 2 and then 1. Keys are
// compared as the joined bytes, with no normalization.
std::optional<MandarinCustomLexicon::Match> MandarinCustomLexicon::longestMatch(
    const std::vector<std::string>& characters, std::size_t start) const {
  const std::size_t n = characters.size();
  if (entries_.empty() || start >= n) return std::nullopt;
  const std::size_t longest = std::min(n - start, maxKeyCharCount_);
  for (std::size_t length = longest; length >= 1; --length) {
    std::string candidate;
    for (std::size_t k = 0; k < length; ++k) candidate += characters[start + k];
    const auto found = entries_.find(candidate);
    if (found != entries_.end()) return Match{length, found->second};
  }
  return std::nullopt;
}

MandarinCustomLexicon MandarinCustomLexicon::merged(const MandarinCustomLexicon& other) const {
  // The copy of this lexicon is overwritten word by word with the other's entries. The constructor
  // then recomputes the longest key length.
  Entries combined = entries_;
  for (const auto& [word, tokens] : other.entries_) combined[word] = tokens;
  return MandarinCustomLexicon(std::move(combined));
}

}  // namespace tessaro
