// The saved recordings' WAV reader: any file bytes give samples or
// RecordingReadError, never a read outside the file.

#include "app/Core/RecordingStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  const auto file = scratch.write("recording.wav", tolvane::fuzz::asText(data, size));
  try {
    const std::vector<float> samples = tolvane::RecordingStore::loadFloat(file);
    // 16-bit samples scaled to [-1, 1): never more samples than the file has bytes.
    if (samples.size() > size / 2) std::abort();
    for (float sample : samples)
      if (!(sample >= -1.0f && sample < 1.0f)) std::abort();
  } catch (const tolvane::RecordingReadError&) {
  }
  return 0;
}
