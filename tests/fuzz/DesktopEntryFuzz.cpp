// Desktop entries (".desktop" files any installed package may bring): any
// bytes give an application or nothing, never an exception or a crash. An
// entry read has a non-empty identity and name, each one line without
// surrounding blanks.

#include "app/Windows/DesktopApplicationEntry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

namespace {

bool oneTrimmedLine(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos && text.find_first_of(" \t\r") != 0 &&
         text.find_last_of(" \t\r") != text.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder folder;
  const auto file = folder.write("org.example.App.desktop", tolvane::fuzz::asText(data, size));
  const auto entry = tolvane::DesktopApplicationEntry::read(file);
  if (entry && (!oneTrimmedLine(entry->identity) || !oneTrimmedLine(entry->name))) std::abort();
  return 0;
}
