#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"

#include <unordered_map>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro::MandarinPinyinNormalizer {

namespace {

struct Mark {
  char plain;
  int tone;  // 0: the letter gives no tone
};

// Keyed by the precomposed (NFC) scalar.
const std::unordered_map<char32_t, Mark>& toneMarks() {
  static const std::unordered_map<char32_t, Mark> table{
      {0x0101, {'a', 1}}, {0x00E1, {'a', 2}}, {0x01CE, {'a', 3}}, {0x00E0, {'a', 4}}, {0x0113, {'e', 1}},
      {0x00E9, {'e', 2}}, {0x011B, {'e', 3}}, {0x00E8, {'e', 4}}, {0x012B, {'i', 1}}, {0x00ED, {'i', 2}},
      {0x01D0, {'i', 3}}, {0x00EC, {'i', 4}}, {0x014D, {'o', 1}}, {0x00F3, {'o', 2}}, {0x01D2, {'o', 3}},
      {0x00F2, {'o', 4}}, {0x016B, {'u', 1}}, {0x00FA, {'u', 2}}, {0x01D4, {'u', 3}}, {0x00F9, {'u', 4}},
      {0x01D6, {'v', 1}}, {0x01D8, {'v', 2}}, {0x01DA, {'v', 3}}, {0x01DC, {'v', 4}}, {0x00FC, {'v', 0}},
      {0x0144, {'n', 2}}, {0x0148, {'n', 3}}, {0x01F9, {'n', 4}}, {0x1E3F, {'m', 2}},
  };
  return table;
}

// The one scalar a character composes to, or 0 when it stays longer.
char32_t composedScalar(std::string_view character) {
  if (MandarinText::isSingleScalar(character)) return MandarinText::firstScalar(character);
  const std::string nfc = MandarinText::composed(character);
  return MandarinText::isSingleScalar(nfc) ? MandarinText::firstScalar(nfc) : 0;
}

}  // namespace

Syllable normalize(std::string_view text) {
  Syllable result;
  // Plain ASCII is the common case and needs no character split.
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    result.base = std::string(text);
    return result;
  }
  for (const std::string& character : MandarinText::characters(text)) {
    const auto row = toneMarks().find(composedScalar(character));
    if (row == toneMarks().end()) {
      result.base += character;
      continue;
    }
    result.base += row->second.plain;
    if (row->second.tone != 0) result.tone = row->second.tone;
  }
  return result;
}

std::optional<Syllable> parseDigitForm(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char last = text.back();
  if (last < '1' || last > '5') return std::nullopt;
  const std::string_view rest = text.substr(0, text.size() - 1);
  // A multi-byte character ending in a byte that looks like a digit cannot
  // occur in UTF-8: continuation bytes are all 0x80 or above.
  const std::string lower = MandarinText::lowercased(rest);
  if (lower.empty()) return std::nullopt;
  Syllable result;
  result.tone = last - '0';
  for (const std::string& character : MandarinText::characters(lower)) {
    if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z') {
      result.base += character;
    } else if (composedScalar(character) == 0x00FC) {
      result.base += 'v';
    } else {
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace tessaro::MandarinPinyinNormalizer
