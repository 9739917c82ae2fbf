// The hub's folder listings and their "Link" pagination. The input is one
// page per piece, pieces separated by "\n--\n"; a page's first line is its
// Link header, the rest its body. Folders listed after the pages run out get
// an empty listing. Any pages give files or the lister's documented errors.

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/HFTreeLister.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  const std::vector<std::string_view> pages = tolvane::fuzz::split(tolvane::fuzz::asText(data, size), "\n--\n");
  std::size_t next = 0;
  const tessaro::HFTreeLister::Fetch fetch = [&](const std::string&) {
    platform::HttpResponse response;
    response.statusCode = 200;
    if (next >= pages.size()) return std::pair<std::string, platform::HttpResponse>("[]", response);
    const std::string_view page = pages[next++];
    const std::size_t lineEnd = page.find('\n');
    response.headers.add("Link", std::string(page.substr(0, lineEnd)));
    const std::string body(lineEnd == std::string_view::npos ? std::string_view() : page.substr(lineEnd + 1));
    return std::pair<std::string, platform::HttpResponse>(body, response);
  };
  const auto everything = [](const std::string&, bool) { return true; };
  try {
    // The listed paths are the hub's own words: the downloader refuses those
    // that would leave the repository folder.
    tessaro::HFTreeLister::listTree("org/model", "", everything, fetch);
  } catch (const tessaro::DownloadError&) {
  } catch (const tessaro::ModelRegistry::Error&) {
  } catch (const nlohmann::json::exception&) {
  }
  return 0;
}
