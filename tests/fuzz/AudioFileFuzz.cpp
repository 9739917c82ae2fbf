// The audio-file front of the converter (libsndfile underneath): any file
// bytes give 16 kHz mono samples or the converter's own errors.

#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioFile.h"
#include "tests/fuzz/FuzzSupport.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  static const tessaro::AudioConverter converter;
  const auto file = scratch.write("input.audio", tolvane::fuzz::asText(data, size));
  try {
    converter.resampleAudioFile(file);
  } catch (const tessaro::AudioFileError&) {
  } catch (const tessaro::AudioConverterError&) {
  }
  return 0;
}
