// The NeuTTS voice's "tokenizer.json": any bytes give a tokenizer, one of its
// own refusals or the JSON reader's own failure (passed on unchanged), never
// another exception, and a tokenizer that loads encodes any text.

#include "TessaroAudio/TTS/NeuTts/NeuTtsBpeTokenizer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::NeuTtsBpeTokenizer;
  std::shared_ptr<const NeuTtsBpeTokenizer> tokenizer;
  try {
    tokenizer = NeuTtsBpeTokenizer::fromJson(tolvane::fuzz::asText(data, size));
  } catch (const NeuTtsBpeTokenizer::TokenizerError&) {
    return 0;
  } catch (const NeuTtsBpeTokenizer::PatternError&) {
    return 0;
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  }
  for (const std::string_view text : {"", "hello world", "Ünïcödé  text 2024", "\xFF\xFE broken", "a\r\n\tb  "}) {
    tokenizer->encode(text);
  }
  // The tokenizer's own merges, which its vocabulary was made for (short
  // ones: a pattern of the file may backtrack badly on long text).
  std::size_t tried = 0;
  for (const auto& [pair, rank] : tokenizer->mergeRanks()) {
    if (++tried > 16) break;
    if (pair.size() <= 64) tokenizer->encode(pair);
  }
  return 0;
}
