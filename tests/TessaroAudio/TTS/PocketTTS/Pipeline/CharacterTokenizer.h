#pragma once
// A tokenizer of one piece per character (printable ASCII, a few accented
// letters and the space marker), so that a text's token count is 1 + its
// character count: budgets in tests read as character counts.

#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"

namespace tessaro::test {

inline SentencePieceTokenizer characterTokenizer() {
  std::vector<std::pair<std::string, float>> pieces = {{"\xE2\x96\x81", -1.0f}};
  for (char c = '!'; c <= '~'; ++c) pieces.push_back({std::string(1, c), -1.0f});
  for (const char* accented : {"\xC3\xA9", "\xC3\xA8", "\xC3\xA7", "\xC3\x9F"}) pieces.push_back({accented, -1.0f});
  return SentencePieceTokenizer(modelBytes(pieces));
}

}  // namespace tessaro::test
