/*
 * Parses the two binary pinyin files into hash maps and builds the dictionary from them. load
 * reads both files whole. parseSingles and parsePhrases walk records with a cursor p, and both
 * pass each record's reading list to readReadings, which moves a second cursor q past the readings
 * so the next record starts where they end. A record that runs past the end of the bytes, or holds
 * invalid UTF-8, throws LoadError naming the file and the field, and no partial map is returned.
 * The constructor then scans the phrase keys once for the longest one.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinDict.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {

namespace {

// The cast keeps bytes at 0x80 and above in 0-255; a signed char would read them as negative
// values.
uint8_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<uint8_t>(bytes[at]); }

// Reads N readings from q on; `place` names the file in the error texts.
std::vector<std::string> readReadings(std::string_view bytes, std::size_t& q, std::size_t count,
                                      const std::string& place) {
  const std::size_t n = bytes.size();
  std::vector<std::string> readings;
  readings.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    // The count byte promised more readings than the bytes hold.
    if (q >= n) throw MandarinPinyinDict::LoadError(place + " pinyin");
    const std::size_t length = byteAt(bytes, q);
    // A length byte may reach past the end: with q = 10 and L = 4 the bytes run to offset 14, so n
    // must be at least 15.
    if (n < q + 1 + length) throw MandarinPinyinDict::LoadError(place + " pinyin payload");
    const std::string_view text = bytes.substr(q + 1, length);
    if (!MandarinText::isValidUtf8(text)) throw MandarinPinyinDict::LoadError(place + " pinyin utf8");
    readings.emplace_back(text);
    // q is the caller's cursor, so on return it points at the next record.
    q += 1 + length;
  }
  return readings;
}

}  // namespace

MandarinPinyinDict::MandarinPinyinDict(Phrases phrases, Singles singles)
    : phrases_(std::move(phrases)), singles_(std::move(singles)) {
  for (const auto& [key, readings] : phrases_) {
    // Counted in grapheme clusters, not bytes: a two-character key of six UTF-8 bytes counts 2. An
    // empty phrase map leaves the initial 1.
    const int count = int(MandarinText::characterCount(key));
    if (count > maxPhraseCharCount_) maxPhraseCharCount_ = count;
  }
}

MandarinPinyinDict MandarinPinyinDict::load(const std::filesystem::path& singlesPath,
                                            const std::filesystem::path& phrasesPath) {
  // Singles are read and parsed before the phrase file is opened, so a bad singles file throws
  // before the phrase file is touched.
  Singles singles = parseSingles(readFileContents(singlesPath));
  Phrases phrases = parsePhrases(readFileContents(phrasesPath));
  return MandarinPinyinDict(std::move(phrases), std::move(singles));
}

MandarinPinyinDict::Singles MandarinPinyinDict::parseSingles(std::string_view bytes) {
  Singles singles;
  const std::size_t n = bytes.size();
  std::size_t p = 0;
  while (p < n) {
    // Five bytes are the least a record can take: a four-byte key and a count byte. A count of 0
    // stores an empty reading list.
    if (n < p + 5) throw LoadError("singles");
    // Little endian: the bytes 2D 4E 00 00 give 0x4E2D.
    const uint32_t key = uint32_t(byteAt(bytes, p)) | uint32_t(byteAt(bytes, p + 1)) << 8 |
                         uint32_t(byteAt(bytes, p + 2)) << 16 | uint32_t(byteAt(bytes, p + 3)) << 24;
    const std::size_t count = byteAt(bytes, p + 4);
    std::size_t q = p + 5;
    // Assignment, not insertion, so a later record for the same scalar replaces the earlier one.
    singles[key] = readReadings(bytes, q, count, "singles");
    p = q;
  }
  return singles;
}

MandarinPinyinDict::Phrases MandarinPinyinDict::parsePhrases(std::string_view bytes) {
  Phrases phrases;
  const std::size_t n = bytes.size();
  std::size_t p = 0;
  while (p < n) {
    // Three bytes are the least a record can take: two length bytes, an empty key and the count
    // byte.
    if (n < p + 3) throw LoadError("phrases");
    const std::size_t keyLength = std::size_t(byteAt(bytes, p)) | std::size_t(byteAt(bytes, p + 1)) << 8;
    // The key and its count byte must both fit: with p = 0 and K = 6, n must be at least 9.
    if (n < p + 2 + keyLength + 1) throw LoadError("phrases payload");
    const std::string_view key = bytes.substr(p + 2, keyLength);
    if (!MandarinText::isValidUtf8(key)) throw LoadError("phrases utf8");
    const std::size_t count = byteAt(bytes, p + 2 + keyLength);
    // The readings start right after the count byte.
    std::size_t q = p + 3 + keyLength;
    phrases[std::string(key)] = readReadings(bytes, q, count, "phrases");
    p = q;
  }
  return phrases;
}

}  // namespace tessaro
