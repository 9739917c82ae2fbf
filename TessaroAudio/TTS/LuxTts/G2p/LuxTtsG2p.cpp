/*
 * Turns the bundled pronunciation resources into lookup tables for LuxTtsG2p: a raw-DEFLATE
 * lexicon of tab-separated rows and a JSON file of phrases, homographs, word sets and letter
 * names. Both constructors call loadLexicon and then loadAux, and either may throw
 * LuxTtsError::tokenizerFailed. The inflated lexicon text is held by lexiconText_, and the word
 * and form views in entries_ point into it, so that string must live as long as the table. lookup
 * reads only entries_: it first turns right single quotes into ASCII apostrophes, then tries the
 * exact spelling and then the lower-cased one.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both names are looked up under the resources folder by the folder-based constructor.
constexpr const char* kLexiconFile = "luxtts_en_us_lexicon.tsv.zz";
constexpr const char* kAuxFile = "luxtts_en_us_g2p_aux.json";
// About the size of the bundled lexicon: the map is sized once, not rehashed.
constexpr std::size_t kExpectedEntries = 140000;

// A raw DEFLATE stream (no zlib or gzip header) inflated whole.
std::string inflateRaw(const std::string& compressed) {
  z_stream stream{};
  // A negative window size tells zlib the stream has no header or trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: " + std::string(zError(Z_MEM_ERROR)));
  }
  // The first guess is four times the input, at least 4096 bytes; the loop doubles the buffer each
  // time it fills.
  std::string out(std::max<std::size_t>(compressed.size() * 4, 4096), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (produced == out.size()) out.resize(out.size() * 2);
    // avail_in and avail_out are uInt, so each call is given at most UINT_MAX bytes and the loop
    // feeds in the rest.
    const std::size_t inChunk = std::min<std::size_t>(compressed.size() - consumed, UINT_MAX);
    const std::size_t outChunk = std::min<std::size_t>(out.size() - produced, UINT_MAX);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + consumed));
    stream.avail_in = static_cast<uInt>(inChunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(outChunk);
    status = inflate(&stream, Z_NO_FLUSH);
    consumed += inChunk - stream.avail_in;
    produced += outChunk - stream.avail_out;
    // Z_BUF_ERROR only means no progress. With input left, the full output buffer grows on the
    // next turn; with all input used, the stream is truncated.
    const bool stalled = status == Z_BUF_ERROR && consumed == compressed.size();
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || stalled) {
      const std::string detail = stalled ? "the compressed stream ends early"
                                 : stream.msg != nullptr ? std::string(stream.msg)
                                                         : std::string(zError(status));
      inflateEnd(&stream);
      throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: " + detail);
    }
  }
  inflateEnd(&stream);
  // The buffer was grown ahead, so it is cut back to the bytes actually inflated.
  out.resize(produced);
  return out;
}

// Well-formed UTF-8, with a quick walk over runs of ASCII.
bool isUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a sequence never crosses into
    // the next ASCII byte and each non-ASCII run can be checked on its own.
    std::size_t end = i + 1;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    if (!UnicodeText::isValidUtf8(std::string_view(text).substr(i, end - i))) return false;
    i = end;
  }
  return true;
}

[[noreturn]] void malformedAux() { throw LuxTtsError::tokenizerFailed("malformed G2P aux JSON"); }

std::optional<std::string> stringMember(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::vector<std::string> wordsOf(std::string_view key) {
  std::vector<std::string> words;
  std::size_t begin = 0;
  // Splits on single blanks and drops empty pieces: "a  b " gives {"a", "b"}. Checking begin <=
  // size lets a key with no trailing blank yield its last word.
  while (begin <= key.size()) {
    std::size_t end = key.find(' ', begin);
    if (end == std::string_view::npos) end = key.size();
    if (end > begin) words.emplace_back(key.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

std::vector<std::string> stringArray(const json& value) {
  if (!value.is_array()) malformedAux();
  std::vector<std::string> strings;
  for (const auto& element : value) {
    if (!element.is_string()) malformedAux();
    strings.push_back(element.get<std::string>());
  }
  return strings;
}

}  // namespace

LuxTtsG2p::LuxTtsG2p(const platform::Folders& folders) {
  const fs::path lexicon = folders.resources() / kLexiconFile;
  const fs::path aux = folders.resources() / kAuxFile;
  std::error_code error;
  // The error_code overloads do not throw, so an unreadable path counts as missing.
  if (!fs::is_regular_file(lexicon, error) || !fs::is_regular_file(aux, error)) {
    throw LuxTtsError::tokenizerFailed("bundled G2P resources missing");
  }
  loadLexicon(lexicon);
  loadAux(aux);
}

LuxTtsG2p::LuxTtsG2p(const fs::path& lexiconFile, const fs::path& auxFile) {
  loadLexicon(lexiconFile);
  loadAux(auxFile);
}

void LuxTtsG2p::loadLexicon(const fs::path& file) {
  auto text = std::make_shared<std::string>(inflateRaw(readFileContents(file)));
  if (!isUtf8(*text)) throw LuxTtsError::tokenizerFailed("lexicon is not UTF-8");
  // The shared pointer keeps the text alive for the string_views stored in entries_.
  lexiconText_ = text;
  entries_.reserve(kExpectedEntries);
  const std::string_view all(*lexiconText_);
  // Fields are word, mid, then final, unstr, vowel, pause, start and rvar in that order. Fields
  // past the eighth are ignored, and forms absent from a short row are left empty.
  std::string_view fields[8];
  std::size_t begin = 0;
  while (begin < all.size()) {
    std::size_t end = all.find('\n', begin);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(begin, end - begin);
    begin = end + 1;
    std::size_t count = 0;
    std::size_t fieldBegin = 0;
    while (count < 8) {
      const std::size_t tab = line.find('\t', fieldBegin);
      fields[count++] = line.substr(fieldBegin, tab == std::string_view::npos ? std::string_view::npos : tab - fieldBegin);
      if (tab == std::string_view::npos) break;
      fieldBegin = tab + 1;
    }
    // Empty lines and lines without a tab are skipped.
    if (count < 2) continue;
    Row row;
    row.mid = fields[1];
    std::string_view* forms[] = {&row.final, &row.unstr, &row.vowel, &row.pause, &row.start, &row.rvar};
    for (std::size_t field = 2; field < count; ++field) *forms[field - 2] = fields[field];
    // A word that appears twice keeps its last row.
    entries_.insert_or_assign(fields[0], row);
  }
}

void LuxTtsG2p::loadAux(const fs::path& file) {
  const json document = json::parse(readFileContents(file));
  if (!document.is_object()) malformedAux();
  // All four members must be objects, even though a missing set inside flag_set is allowed.
  for (const char* member : {"phrases", "homographs", "flag_set", "letters"}) {
    const auto found = document.find(member);
    if (found == document.end() || !found->is_object()) malformedAux();
  }

  for (const auto& [key, value] : document["phrases"].items()) {
    if (!value.is_object()) malformedAux();
    PhraseEntry entry;
    entry.mid = stringMember(value, "mid");
    entry.midcap = stringMember(value, "midcap");
    entry.final = stringMember(value, "final");
    entry.vowel = stringMember(value, "vowel");
    entry.start = stringMember(value, "start");
    entry.startcap = stringMember(value, "startcap");
    entry.rvar = stringMember(value, "r");
    const auto flags = value.find("flags");
    if (flags != value.end() && flags->is_array()) {
      // atEndOnly is set when the flags array holds the string "$atend"; a missing or non-array
      // flags member leaves it at its default.
      entry.atEndOnly = std::any_of(flags->begin(), flags->end(),
                                    [](const json& flag) { return flag.is_string() && flag == "$atend"; });
    }
    entry.flagWords = wordsOf(key);
    // The longest phrase, in words, bounds how far ahead phrase matching needs to look.
    maxPhraseLength_ = std::max(maxPhraseLength_, static_cast<int>(entry.flagWords.size()));
    phrases_.insert_or_assign(key, std::move(entry));
  }

  for (const auto& [word, readings] : document["homographs"].items()) {
    if (!readings.is_object()) malformedAux();
    // A homograph with an empty readings object still gets an empty entry.
    auto& byContext = homographs_[word];
    for (const auto& [context, pronunciation] : readings.items()) {
      if (!pronunciation.is_string()) malformedAux();
      byContext[context] = pronunciation.get<std::string>();
    }
  }

  const json& flagSet = document["flag_set"];
  const auto setNamed = [&](const char* name) {
    WordSet words;
    const auto found = flagSet.find(name);
    // A missing set gives an empty set, but a present set that is not an array of strings throws.
    if (found != flagSet.end()) {
      for (auto& word : stringArray(*found)) words.insert(std::move(word));
    }
    return words;
  };
  verbf_ = setNamed("verbf");
  verbsf_ = setNamed("verbsf");
  nounf_ = setNamed("nounf");
  pastf_ = setNamed("pastf");
  verbextend_ = setNamed("verbextend");
  // Words in "brk" are added to the pause words, and words in "abbrev" are removed from the
  // all-caps words, so an abbrev entry wins over allcaps.
  pauseWords_ = setNamed("pause");
  for (const auto& word : setNamed("brk")) pauseWords_.insert(word);
  allcapsWords_ = setNamed("allcaps");
  for (const auto& word : setNamed("abbrev")) allcapsWords_.erase(word);

  for (const auto& [letter, name] : document["letters"].items()) {
    if (!name.is_string()) malformedAux();
    letters_[letter] = name.get<std::string>();
  }
}

const LuxTtsG2p::Row* LuxTtsG2p::lookup(std::string_view word) const {
  std::string apostrophed;
  if (word.find("\u2019") != std::string_view::npos) {
    apostrophed = word;
    // U+2019 is three bytes in UTF-8 and becomes one, so the search resumes at the same offset.
    // For example, "don’t" becomes "don't".
    for (std::size_t at = apostrophed.find("\u2019"); at != std::string::npos; at = apostrophed.find("\u2019", at)) {
      apostrophed.replace(at, 3, "'");
    }
    word = apostrophed;
  }
  // The returned pointer refers into entries_ and stays valid only while the table is unchanged.
  if (const auto found = entries_.find(word); found != entries_.end()) return &found->second;
  const std::string lower = UnicodeText::lowercased(word);
  if (const auto found = entries_.find(lower); found != entries_.end()) return &found->second;
  return nullptr;
}

}  // namespace tessaro
