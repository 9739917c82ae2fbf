/*
 * Builds the LuxTTS phoneme vocabulary from a "symbol<TAB>id" text file and maps phoneme text to
 * ids. The constructor reads and checks the whole file, fills the symbol-to-id map and finds the
 * pad id. The string overload then looks each Unicode scalar up in that map, and the list overload
 * looks whole symbols up in it.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsTokenizer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/DecimalText.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <limits>
#include <set>
#include <system_error>

#include <unicode/utf8.h>

namespace tessaro {
namespace {

// A function-local static, built on first use; C++ makes that first initialisation thread-safe.
const AppLogger& logger() {
  static const AppLogger instance("LuxTtsTokenizer");
  return instance;
}

}  // namespace

LuxTtsTokenizer::LuxTtsTokenizer(const std::filesystem::path& tokensFile) {
  std::string text;
  try {
    text = readFileContents(tokensFile);
  } catch (const std::system_error& failure) {
    throw LuxTtsError::tokenizerFailed("cannot read " + tokensFile.string() + ": " + failure.code().message());
  }
  if (!UnicodeText::isValidUtf8(text)) {
    throw LuxTtsError::tokenizerFailed("cannot read " + tokensFile.string() + ": the file is not UTF-8 text");
  }
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Lines end only at '\n'. When the last line has no line feed, end becomes text.size(), begin
    // moves one past it and the loop ends.
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + begin, end - begin);
    begin = end + 1;
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    // The id is whatever follows the first tab, and the symbol is everything before it, so a
    // symbol can never contain a tab. A line with no tab counts as malformed.
    const auto id = tab == std::string_view::npos ? std::nullopt : parseDecimalInt64(line.substr(tab + 1));
    // The int range check makes the static_cast<int> below lossless.
    if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max()) {
      throw LuxTtsError::tokenizerFailed("malformed tokens.txt line: " + std::string(line));
    }
    std::string symbol(line.substr(0, tab));
    if (tokenToId_.count(symbol)) throw LuxTtsError::tokenizerFailed("duplicate token: " + symbol);
    tokenToId_.emplace(std::move(symbol), static_cast<int>(*id));
  }
  const auto pad = tokenToId_.find("_");
  if (pad == tokenToId_.end()) throw LuxTtsError::tokenizerFailed("tokens.txt has no pad token '_'");
  padId_ = pad->second;
}

std::vector<int> LuxTtsTokenizer::tokenIds(std::string_view phonemes) const {
  std::vector<int> ids;
  ids.reserve(phonemes.size());
  // A std::set reports each missing symbol once, in sorted order.
  std::set<std::string> skipped;
  const auto* bytes = reinterpret_cast<const uint8_t*>(phonemes.data());
  const auto length = static_cast<int32_t>(phonemes.size());
  std::string symbol;
  for (int32_t offset = 0; offset < length;) {
    const int32_t start = offset;
    UChar32 scalar;
    // U8_NEXT moves offset past one scalar, or past one ill-formed sequence, in which case it sets
    // scalar below zero.
    U8_NEXT(bytes, offset, length, scalar);
    symbol.clear();
    // Ill-formed bytes are looked up as U+FFFD. They get an id only if the vocabulary has that
    // symbol; otherwise they are reported under it.
    if (scalar < 0) {
      UnicodeText::appendUtf8(symbol, U'\uFFFD');
    } else {
      // A well-formed scalar is looked up by its original UTF-8 bytes.
      symbol.assign(phonemes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    const auto found = tokenToId_.find(symbol);
    if (found != tokenToId_.end()) {
      ids.push_back(found->second);
    } else {
      skipped.insert(symbol);
    }
  }
  if (!skipped.empty()) {
    std::string list;
    for (const auto& missing : skipped) {
      if (!list.empty()) list += ' ';
      list += missing;
    }
    logger().warning("Skipped OOV phoneme tokens: " + list);
  }
  return ids;
}

// Unlike the string overload, this one logs nothing about dropped symbols.
std::vector<int> LuxTtsTokenizer::tokenIds(const std::vector<std::string>& tokens) const {
  std::vector<int> ids;
  ids.reserve(tokens.size());
  for (const auto& token : tokens) {
    const auto found = tokenToId_.find(token);
    if (found != tokenToId_.end()) ids.push_back(found->second);
  }
  return ids;
}

}  // namespace tessaro
