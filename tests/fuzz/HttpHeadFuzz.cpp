// What the download layer reads from a response head: Content-Range (and
// Content-Length) when a transfer starts or resumes, Retry-After, the Link
// header and a redirect's Location. The input is the head as text: the
// status code on the first line, then "Name: value" lines.

#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/StreamingDownloadDelegate.h"
#include "platform/http/Url.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cerrno>
#include <cstdlib>

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

platform::HttpResponse responseHead(std::string_view text) {
  platform::HttpResponse response;
  const std::vector<std::string_view> lines = tolvane::fuzz::split(text, "\n");
  response.statusCode = std::atoi(trimmed(lines.front()).c_str());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;
    response.headers.add(trimmed(lines[i].substr(0, colon)), trimmed(lines[i].substr(colon + 1)));
  }
  // As the transport reports it: a decimal Content-Length in the 64-bit range.
  if (auto length = response.headers.value("Content-Length")) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(length->c_str(), &end, 10);
    if (end != length->c_str() && *end == '\0' && errno == 0 && value >= 0) response.expectedContentLength = value;
  }
  return response;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tolvane::fuzz::ScratchFolder scratch;
  const platform::HttpResponse response = responseHead(tolvane::fuzz::asText(data, size));

  // A resumed transfer: 100 bytes are already in the partial file.
  const auto partial = scratch.write("model.bin.partial", std::string(100, 'x'));
  auto delegate = std::make_shared<tessaro::StreamingDownloadDelegate>(
      partial, 100, "model.bin", 1, 60.0, [](std::int64_t, std::int64_t) {}, [](const platform::HttpResponse&) {});
  delegate->didReceiveResponse(response);
  delegate->complete();

  const auto now = std::chrono::system_clock::from_time_t(1767225600);  // 2026-01-01
  if (auto wait = tessaro::HFClient::retryAfter(response, now); wait && !(*wait >= 0)) std::abort();

  if (auto next = tessaro::HFClient::nextPageURL(response); next && !platform::Url::parse(*next)) std::abort();

  if (auto location = response.headers.value("Location")) {
    if (auto target = platform::Url::parse(*location)) {
      const int port = target->effectivePort();
      if (port < -1 || port > 65535) std::abort();
      static const auto hub = platform::Url::parse("https://hub.example/api/models");
      target->sameOrigin(*hub);
      target->isLoopback();
    }
    platform::redactUserInfo(*location);
  }
  return 0;
}
