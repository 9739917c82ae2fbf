/*
 * Formats numbers and word lists for the rescorer's log lines, and counts the characters in text.
 * fixed2 and fixed4 pass a fixed decimal count to fixedText. characterCount takes a byte-length
 * shortcut before it falls back to UnicodeText's boundary list.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/DoubleText.h"

namespace tessaro {

std::string fixed2(double value) { return fixedText(value, 2); }
std::string fixed4(double value) { return fixedText(value, 4); }

std::string joinedWithSpaces(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

std::size_t characterCount(std::string_view text) {
  // In plain ASCII every byte is a character of its own, except CR LF.
  bool plain = true;
  // The scan stops at the first non-ASCII byte or CR LF pair. Empty text counts as plain and gives
  // zero.
  for (std::size_t i = 0; plain && i < text.size(); ++i)
    plain = static_cast<unsigned char>(text[i]) < 0x80 && !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
  if (plain) return text.size();
  // The boundary list holds one entry more than there are characters, hence the minus one.
  return UnicodeText::characterBoundaries(text).size() - 1;
}

}  // namespace tessaro
