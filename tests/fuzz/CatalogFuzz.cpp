// The maker's catalog document: any bytes give the entries or a
// CatalogDecodingError, never another exception or a crash, and the entries
// written back as a document read again equal, in the same order.

#include "TolvaneKit/Catalog/TolvaneCatalogEntry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolvane::kit::TolvaneCatalogEntry;
  std::vector<TolvaneCatalogEntry> entries;
  try {
    entries = tolvane::kit::decodeCatalog(tolvane::fuzz::asText(data, size));
  } catch (const tolvane::kit::CatalogDecodingError&) {
    return 0;
  }
  std::string document = "[";
  for (const TolvaneCatalogEntry& entry : entries) {
    if (document.size() > 1) document += ',';
    document += entry.encode();
  }
  document += ']';
  try {
    if (tolvane::kit::decodeCatalog(document) != entries) std::abort();
  } catch (const tolvane::kit::CatalogDecodingError&) {
    std::abort();
  }
  return 0;
}
