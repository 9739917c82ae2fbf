// The Supertonic-3 voice's downloaded files: a voice style
// ("voice_styles/*.json"), the configuration ("tts.json") and the table of
// "unicode_indexer.json". Any bytes give a value or a Supertonic3Error (the
// configuration: the JSON parser's errors too, which its store logs), never
// another exception or a crash. A style that loads has the dims the models
// read; a configuration that decodes has its sizes in range and is written
// back and decodes equal; an indexer that loads turns every scalar of a text
// into an id of its table or -1.
//
// The input's first byte chooses the file; the rest is its content.

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Config.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3UnicodeProcessor.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tessaro;

void voiceStyle(const tolvane::fuzz::ScratchFolder& folder, std::string_view bytes) {
  Supertonic3VoiceStyle style;
  try {
    style = Supertonic3VoiceStyle::load(folder.write("M1.json", bytes));
  } catch (const Supertonic3Error&) {
    return;
  }
  using namespace Supertonic3Constants;
  if (style.name != "M1" || style.ttlDims != std::vector<int64_t>{1, ttlStyleTokens, ttlStyleDim} ||
      style.dpDims != std::vector<int64_t>{1, dpStyleTokens, dpStyleDim})
    std::abort();
}

void configuration(std::string_view bytes) {
  Supertonic3Config config;
  try {
    config = Supertonic3Config::fromJSON(nlohmann::json::parse(bytes));
  } catch (const nlohmann::json::exception&) {
    return;
  } catch (const Supertonic3Error&) {
    return;
  }
  constexpr int64_t largest = std::numeric_limits<int32_t>::max();
  for (const int64_t value : {config.ae.sampleRate, config.ae.baseChunkSize, config.ttl.chunkCompressFactor,
                              config.ttl.latentDim}) {
    if (value < 1 || value > largest) std::abort();
  }
  try {
    if (Supertonic3Config::fromJSON(nlohmann::json::parse(config.toJSON().dump())) != config) std::abort();
  } catch (const Supertonic3Error&) {
    std::abort();
  }
}

void indexer(const tolvane::fuzz::ScratchFolder& folder, std::string_view bytes) {
  Supertonic3UnicodeProcessor processor;
  try {
    processor = Supertonic3UnicodeProcessor::load(folder.write("unicode_indexer.json", bytes));
  } catch (const Supertonic3Error&) {
    return;
  }
  // Scalars below, at and far beyond any table's end.
  const auto encoded = processor.encodePrepared({"<en>A \u00e9\u4e2d\U0001F600 z.</en>"});
  const auto positions = std::size_t(Supertonic3Constants::textTFixed);
  if (encoded.ids.size() != 1 || encoded.ids[0].size() != positions || encoded.mask.size() != 1 ||
      encoded.mask[0].size() != 1 || encoded.mask[0][0].size() != positions)
    std::abort();
  for (std::size_t i = 0; i < positions; ++i) {
    const int64_t id = encoded.ids[0][i];
    const bool inText = encoded.mask[0][0][i] == 1.0f;
    if (inText ? id != -1 && std::find(processor.indexer.begin(), processor.indexer.end(), id) == processor.indexer.end()
               : id != 0)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder folder;
  if (size < 1) return 0;
  const std::string_view bytes = tolvane::fuzz::asText(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      voiceStyle(folder, bytes);
      break;
    case 1:
      configuration(bytes);
      break;
    case 2:
      indexer(folder, bytes);
      break;
  }
  return 0;
}
