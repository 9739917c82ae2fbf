// The LS-EEND model's "config" metadata: any bytes give metadata or the JSON
// reader's errors (not JSON, a missing key, a mistyped value), never another
// exception or a crash. Metadata that validates computes its sizes without
// overflow (the mel front end's in an int), and metadata that decodes is
// written back and decodes equal.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "tests/fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::LSEENDMetadata;
  LSEENDMetadata metadata;
  try {
    metadata = LSEENDMetadata::decode(std::string(tolvane::fuzz::asText(data, size)));
  } catch (const nlohmann::json::parse_error&) {
    return 0;
  } catch (const nlohmann::json::out_of_range&) {
    return 0;
  } catch (const nlohmann::json::type_error&) {
    return 0;
  }
  if (std::isfinite(metadata.frameDurationSeconds) &&
      LSEENDMetadata::decode(metadata.encode().dump()) != metadata)
    std::abort();
  try {
    metadata.validate();
  } catch (const tessaro::LSEENDError&) {
    return 0;
  }
  // What the feature provider and the model's state are built from.
  if (metadata.melFrames() < 1 || metadata.nFFT() < metadata.winLength || metadata.nFFT() > INT_MAX ||
      metadata.headDim() < 1)
    std::abort();
  return 0;
}
