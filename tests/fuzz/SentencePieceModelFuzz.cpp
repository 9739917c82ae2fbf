// The PocketTTS "tokenizer.model": any bytes give a tokenizer or a
// SentencePieceProto::ParseFailure, never another exception or a read past
// the bytes, and a tokenizer that loads encodes any text into ids of its own
// vocabulary.

#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<tessaro::SentencePieceTokenizer> tokenizer;
  try {
    tokenizer.emplace(std::span<const std::uint8_t>(data, size));
  } catch (const tessaro::SentencePieceProto::ParseFailure&) {
    return 0;
  }
  const auto check = [&](std::string_view text) {
    for (int id : tokenizer->encode(text)) {
      if (id < 0 || std::size_t(id) >= tokenizer->pieces().size()) std::abort();
    }
  };
  for (const std::string_view text : {"", " ", "hello world", "Ünïcödé  text", "\xFF\xFE broken", "a\xCC\x81"}) check(text);
  std::size_t tried = 0;
  for (const auto& piece : tokenizer->pieces()) {
    if (++tried > 16) break;
    check(piece.piece + " " + piece.piece);
  }
  return 0;
}
