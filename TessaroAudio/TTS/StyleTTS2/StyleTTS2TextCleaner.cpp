/*
 * Turns phoneme text into model ids through a symbol table built on first use. Input is decoded
 * from UTF-8, composed to NFC and split by ICU into user-perceived characters. The table is the
 * pad symbol followed by the characters of three fixed strings, and each character's id is its
 * position in that table. encode looks each character up and drops any the table lacks.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2TextCleaner.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace tessaro::StyleTTS2TextCleaner {
namespace {

// Each span between consecutive root-locale character boundaries becomes one UTF-8 string. If ICU
// cannot create the iterator, the result is empty, so encode returns at most the pad id.
std::vector<std::string> clusters(const icu::UnicodeString& text) {
  std::vector<std::string> out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return out;
  iterator->setText(text);
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
    std::string piece;
    icu::UnicodeString(text, start, end - start).toUTF8String(piece);
    out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace

std::vector<std::string> characters(std::string_view text) {
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // When normalization is unavailable or fails, the uncomposed text is split instead of failing
  // the call.
  if (U_FAILURE(status)) return clusters(input);
  const icu::UnicodeString composed = nfc->normalize(input, status);
  return clusters(U_SUCCESS(status) ? composed : input);
}

const std::vector<std::string>& symbols() {
  static const std::vector<std::string> all = [] {
    // The pad goes first so its id is 0, which encode's prependPad relies on.
    std::vector<std::string> made{std::string(padSymbol)};
    for (std::string_view part : {punctuation, letters, ipaLetters}) {
      for (auto& character : characters(part)) made.push_back(std::move(character));
    }
    return made;
  }();
  return all;
}

const std::map<std::string, std::int32_t>& dictionary() {
  static const std::map<std::string, std::int32_t> table = [] {
    std::map<std::string, std::int32_t> made;
    const auto& all = symbols();
    // If a symbol ever appeared twice, the later position would win, because the assignment
    // overwrites.
    for (size_t i = 0; i < all.size(); ++i) made[all[i]] = static_cast<std::int32_t>(i);
    return made;
  }();
  return table;
}

std::size_t vocabularySize() { return symbols().size(); }

// With the table order pad, 16 punctuation marks, 52 letters, then IPA, "hə" with prependPad gives
// [0, 50, 83].
std::vector<std::int32_t> encode(std::string_view phonemes, bool prependPad) {
  const auto items = characters(phonemes);
  std::vector<std::int32_t> ids;
  ids.reserve(items.size() + (prependPad ? 1 : 0));
  if (prependPad) ids.push_back(0);
  const auto& table = dictionary();
  for (const auto& item : items) {
    if (auto it = table.find(item); it != table.end()) ids.push_back(it->second);
  }
  return ids;
}

}  // namespace tessaro::StyleTTS2TextCleaner
