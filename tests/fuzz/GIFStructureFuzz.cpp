// The block structure of an imported indicator's GIF file: any bytes give a
// frame list or none, never a crash, and the list never holds more frames
// than the limit or than were counted.

#include "app/Overlays/GIFStructure.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  const auto file = scratch.write("indicator.gif", tolvane::fuzz::asText(data, size));
  for (const std::size_t limit : {std::size_t{0}, std::size_t{2}, std::size_t{1000}}) {
    const auto structure = tolvane::readGIFStructure(file, limit);
    if (!structure) continue;
    if (structure->frames.size() > limit || structure->frames.size() > structure->frameCount) std::abort();
    for (const auto& frame : structure->frames)
      if (frame.width < 0 || frame.height < 0) std::abort();
  }
  return 0;
}
