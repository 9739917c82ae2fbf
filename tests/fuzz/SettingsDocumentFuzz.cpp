// The stored settings document: any bytes give a record or a rejection with
// its reason, never an exception; an accepted record writes back and reads
// again as the same record.

#include "app/Core/SettingsDocument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  const platform::UserDefaults::Data document(bytes, bytes + size);
  const tolvane::SettingsDocument::Reading reading = tolvane::SettingsDocument::read(document);
  if (!reading.values) {
    if (reading.dropped.empty()) std::abort();  // a rejection always names its reason
    return 0;
  }
  platform::UserDefaults::Data written;
  try {
    written = tolvane::SettingsDocument::write(*reading.values);
  } catch (const std::exception&) {
    return 0;  // a record JSON cannot hold (text that is not UTF-8) is refused by the writer
  }
  const tolvane::SettingsDocument::Reading again = tolvane::SettingsDocument::read(written);
  if (!again.values || !again.dropped.empty()) std::abort();
  if (tolvane::SettingsDocument::write(*again.values) != written) std::abort();
  return 0;
}
