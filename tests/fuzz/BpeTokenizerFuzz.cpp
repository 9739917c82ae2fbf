// The CTC model's "tokenizer.json": any bytes give a tokenizer, a
// BpeTokenizer::Error or the JSON reader's own failure (passed on unchanged),
// never another exception, and a tokenizer that loads encodes any text.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/BpeTokenizer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::BpeTokenizer;
  std::shared_ptr<const BpeTokenizer> tokenizer;
  try {
    tokenizer = BpeTokenizer::fromJson(tolvane::fuzz::asText(data, size));
  } catch (const BpeTokenizer::Error&) {
    return 0;
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  }
  for (const std::string_view text : {"", "hello world", "Ünïcödé  text", "\xFF\xFE broken", "a b c"}) {
    tokenizer->encode(text, false, true);
    tokenizer->encode(text, true, false);
  }
  // The tokenizer's own symbols, which its merges were made for.
  std::size_t tried = 0;
  for (const auto& [symbol, id] : tokenizer->vocab()) {
    if (++tried > 16) break;
    tokenizer->encode(symbol + " " + symbol);
  }
  return 0;
}
