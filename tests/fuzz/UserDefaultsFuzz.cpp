// The user defaults file ("defaults.json"), read at start: any bytes give a
// store, never an exception or a crash, and lose nothing. Either the file is
// read and left as it was, or it is moved aside whole (logged) and the store
// starts empty. A store that read the file saves itself on the next change
// into a file that the next start reads again, not one it moves aside.

#include "platform/defaults/UserDefaults.h"
#include "platform/log/SystemLog.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  static const auto log = [] {
    auto sink = std::make_shared<platform::CapturingLogSink>();
    platform::setSystemLog(sink);
    return sink;
  }();
  log->clear();
  const fs::path folder = scratch.path() / "defaults";
  fs::remove_all(folder);
  const std::string bytes(tolvane::fuzz::asText(data, size));
  const fs::path file = scratch.write("defaults/defaults.json", bytes);

  platform::JsonFileUserDefaults store(folder);
  const std::vector<fs::path> files = filesIn(folder);
  if (files.size() != 1) std::abort();
  if (files.front() != file) {
    // Moved aside: kept whole under its new name, logged, and the store empty.
    if (files.front().filename().string().rfind("defaults.json.corrupt-", 0) != 0 || contents(files.front()) != bytes ||
        !log->contains("could not be read") || store.string("") || store.doubleValue("") || store.boolValue(""))
      std::abort();
    return 0;
  }
  if (contents(file) != bytes || !log->entries().empty()) std::abort();

  store.setBool("fuzz.written", true);
  platform::JsonFileUserDefaults again(folder);
  if (filesIn(folder).size() != 1 || !log->entries().empty() || again.boolValue("fuzz.written") != true) std::abort();
  return 0;
}
