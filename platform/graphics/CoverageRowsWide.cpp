// The row shaders eight pixels at a time, built for AVX2 (this file alone
// is compiled with it; the processor is asked before any of it runs). They
// are the templates of the four-at-a-time build, over eight lanes.

#include "platform/graphics/CoverageRows.h"

#if defined(__AVX2__)
#include "platform/graphics/CoverageRowShaders.h"
#endif

namespace platform::coverage {

const RowShaders* builtWideRowShaders() {
#if defined(__AVX2__)
  static constexpr RowShaders shaders = rowShadersOf<lanes::Lanes8>();
  return &shaders;
#else
  return nullptr;
#endif
}

}  // namespace platform::coverage
