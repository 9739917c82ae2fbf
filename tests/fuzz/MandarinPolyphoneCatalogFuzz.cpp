// "POLYPHONIC_CHARS.txt": any text gives a catalog or
// MandarinPolyphoneCatalog::LoadError, never another exception; every
// candidate is a valid label position and labels are sorted.

#include <algorithm>
#include <cstdlib>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Catalog = tessaro::MandarinPolyphoneCatalog;
  try {
    const Catalog catalog(tolvane::fuzz::asText(data, size));
    if (!std::is_sorted(catalog.labels().begin(), catalog.labels().end())) std::abort();
    for (const auto& character : catalog.chars()) {
      const auto candidates = catalog.candidates(character);
      if (!candidates || candidates->empty()) std::abort();
      for (const int label : *candidates) {
        if (!catalog.bopomofoDigitForm(label)) std::abort();
      }
    }
  } catch (const Catalog::LoadError&) {
  }
  return 0;
}
