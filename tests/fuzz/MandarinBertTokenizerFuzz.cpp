// The g2pW "vocab.txt": any bytes give a tokenizer, its LoadError (a special
// token missing) or the not-UTF-8 refusal, never another exception or a
// crash; an encoding of the file's own characters has the fixed length and
// points every kept character at its token.

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBertTokenizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Tokenizer = tessaro::MandarinBertTokenizer;
  static const tolvane::fuzz::ScratchFolder scratch;
  const std::string text(tolvane::fuzz::asText(data, size));
  scratch.write("vocab.txt", text);
  const bool utf8 = tessaro::MandarinText::isValidUtf8(text);
  try {
    const Tokenizer tokenizer = Tokenizer::load(scratch.path() / "vocab.txt");
    if (!utf8) std::abort();
    const std::vector<std::string> chars = tessaro::MandarinText::characters(text);
    const int maxLength = 2 + static_cast<int>(size % 12);
    const Tokenizer::Encoded encoded = tokenizer.encode(chars, maxLength);
    const auto length = static_cast<std::size_t>(maxLength);
    if (encoded.inputIds.size() != length || encoded.attentionMask.size() != length ||
        encoded.tokenTypeIds.size() != length) {
      std::abort();
    }
    if (encoded.tokenPositionForChar.size() != std::min(chars.size(), length - 2)) std::abort();
    for (std::size_t i = 0; i < encoded.tokenPositionForChar.size(); ++i) {
      if (encoded.tokenPositionForChar[i] != static_cast<int>(i) + 1) std::abort();
    }
  } catch (const Tokenizer::LoadError& error) {
    if (!utf8 || error.kind() != Tokenizer::LoadError::Kind::missingSpecialToken) std::abort();
  } catch (const std::runtime_error&) {
    if (utf8) std::abort();
  }
  return 0;
}
