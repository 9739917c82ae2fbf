// The transducer's vocabulary file: any bytes give a vocabulary or
// AsrModelsError, never another exception.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tessaro::AsrModelVersion;
  // The descriptor is opened once per process and kept in a static, so every input runs with the
  // speech package's warnings going to /dev/null.
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  static const tolvane::fuzz::ScratchFolder scratch;
  const auto folder = scratch.path() / "models";
  // The path is built from the same folder and version that loadVocabulary is given below, so the
  // fuzzed bytes land in the file it is asked to read.
  const auto file = tessaro::AsrModels::modelFolder(folder, AsrModelVersion::v3) /
                    tessaro::AsrModelFiles::vocabulary(AsrModelVersion::v3);
  // write takes a path relative to the scratch folder, hence lexically_relative.
  scratch.write(file.lexically_relative(scratch.path()), tolvane::fuzz::asText(data, size));
  try {
    // Only AsrModelsError is caught; any other exception leaves the entry point and the fuzzer
    // reports it.
    tessaro::AsrModels::loadVocabulary(folder, AsrModelVersion::v3);
  } catch (const tessaro::AsrModelsError&) {
  }
  return 0;
}
