// The streaming transducer's "vocab.json": any bytes give a tokenizer, a
// TokenizerError or the JSON reader's own failure (passed on unchanged),
// never another exception or a crash. A tokenizer that loads decodes its own
// ids and ids it does not hold, piece by piece as it does in one call.

#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JsonReadFailure.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::Tokenizer;
  std::optional<Tokenizer> tokenizer;
  try {
    tokenizer = Tokenizer::fromJson(tolvane::fuzz::asText(data, size), "vocab.json");
  } catch (const tessaro::TokenizerError&) {
    return 0;
  } catch (const nlohmann::json::exception& error) {
    if (!tolvane::fuzz::isJsonReadFailure(error)) std::abort();
    return 0;
  }
  std::vector<std::int64_t> ids = {-1, 0, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
  for (const auto& [id, piece] : tokenizer->idToToken()) {
    if (tokenizer->piece(id) != piece) std::abort();
    ids.push_back(id);
    if (ids.size() > 64) break;
  }
  std::string spaced;
  for (std::int64_t id : ids) tokenizer->appendSpacedPiece(spaced, id);
  if (tokenizer->decode(ids) != Tokenizer::finishText(spaced)) std::abort();
  return 0;
}
