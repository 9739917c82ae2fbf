/*
 * Holds the state every hub request shares and the readers of hub responses. One session, built
 * lazily on first use with the proxies ModelRegistry reports, backs both session() and
 * sessionConfiguration(). The offline flag is a lone atomic that any thread may read or set.
 * authorize reads the token afresh at each call and adds it only for the hub's own origin. The
 * other public functions only read response headers and bodies: the Link header's next page, HTML
 * detection, the JSON check and Retry-After.
 */
#include "TessaroAudio/Shared/Download/HFClient.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "platform/http/Url.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace tessaro::HFClient {
namespace {

// Starts off; a plain atomic flag, so toggling it needs no lock, and it guards no other state.
std::atomic<bool> offline{false};

struct Session {
  platform::HttpConfiguration configuration;
  std::shared_ptr<platform::HttpClient> client;
};

const Session& shared() {
  // A function-local static is initialized exactly once, even with concurrent first callers; the
  // proxies are read only then, so later changes to the proxy settings never reach this session.
  static const Session instance = [] {
    Session session;
    if (auto proxies = ModelRegistry::configureProxySettings()) {
      session.configuration.httpProxy = proxies->http;
      session.configuration.httpsProxy = proxies->https;
    }
    session.client = platform::createHttpClient(session.configuration);
    return session;
  }();
  return instance;
}

// Each byte is cast to unsigned char first, because std::tolower on a negative char value is
// undefined.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Example: "  rel=next \n" becomes "rel=next"; text made only of whitespace gives an empty string.
std::string trim(std::string_view text) {
  auto begin = text.find_first_not_of(" \t\r\n\v\f");
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of(" \t\r\n\v\f");
  return std::string(text.substr(begin, end - begin + 1));
}

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; any
    // other lead byte gives 0 and fails. A sequence cut off at the end also fails, which can
    // happen to the 512-byte head that validateJSONResponse passes in.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
    i += length;
  }
  return true;
}

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, size_t count) {
  size_t i = 0, characters = 0;
  while (i < text.size() && characters < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Steps by the lead byte's length without checking the continuation bytes, and the min below
    // keeps a cut-off last character from reading past the end. Example: "héllo" with count 2
    // stops at i = 3 and yields "hé".
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    ++characters;
  }
  return text.substr(0, std::min(i, text.size()));
}

}  // namespace

platform::HttpClient& session() { return *shared().client; }

const platform::HttpConfiguration& sessionConfiguration() { return shared().configuration; }

bool offlineMode() { return offline.load(); }

void setOfflineMode(bool on) { offline.store(on); }

std::optional<std::string> huggingFaceToken() {
  const auto& env = ModelRegistry::environment();
  for (const char* name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN", "HUGGINGFACEHUB_API_TOKEN"})
    if (auto value = env.get(name)) return value;
  return std::nullopt;
}

void authorize(platform::HttpRequest& request) {
  auto token = huggingFaceToken();
  if (!token) return;
  auto target = platform::Url::parse(request.url);
  auto hub = platform::Url::parse(ModelRegistry::baseURL());
  if (!target || !hub || !target->sameOrigin(*hub)) return;
  // Even on the hub's origin, plain http is accepted only for a loopback host, so a hub configured
  // over http on a remote host never receives the token.
  if (target->scheme != "https" && !(target->scheme == "http" && target->isLoopback())) return;
  request.headers.set("Authorization", "Bearer " + *token);
}

std::optional<std::string> nextPageURL(const platform::HttpResponse& response) {
  auto header = response.headers.value("Link");
  if (!header) return std::nullopt;
  const std::string& text = *header;
  size_t position = 0;
  while (position < text.size()) {
    auto open = text.find('<', position);
    if (open == std::string::npos) return std::nullopt;
    auto close = text.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    std::string candidate = text.substr(open + 1, close - open - 1);
    auto entryEnd = text.find(',', close);
    // Only the parameters are lower-cased, so REL="Next" matches while the address keeps its case.
    std::string parameters = lower(text.substr(close + 1, entryEnd == std::string::npos ? std::string::npos : entryEnd - close - 1));
    if (auto rel = parameters.find("rel="); rel != std::string::npos) {
      auto valueEnd = parameters.find(';', rel);
      // The rel value ends at the next ';'. Its quotes are stripped and its space-separated words
      // are compared one by one, so rel="prev next" also counts.
      std::string value = trim(parameters.substr(rel + 4, valueEnd == std::string::npos ? std::string::npos : valueEnd - rel - 4));
      while (!value.empty() && value.front() == '"') value.erase(0, 1);
      while (!value.empty() && value.back() == '"') value.pop_back();
      size_t start = 0;
      while (start <= value.size()) {
        auto space = value.find(' ', start);
        auto piece = value.substr(start, space == std::string::npos ? std::string::npos : space - start);
        if (piece == "next") {
          // A next entry whose address does not parse ends the search with nullopt; later entries
          // are not tried.
          if (platform::Url::parse(candidate)) return candidate;
          return std::nullopt;
        }
        if (space == std::string::npos) break;
        start = space + 1;
      }
    }
    // With no further comma this was the last entry, and no next link was found.
    if (entryEnd == std::string::npos) return std::nullopt;
    position = entryEnd + 1;
  }
  return std::nullopt;
}

bool looksLikeHTML(std::string_view bytes) {
  auto head = bytes.substr(0, std::min<size_t>(512, bytes.size()));
  // Invalid UTF-8 is repaired rather than rejected; only the ASCII prefix
  // matters for the test below, so plain lower-casing is enough.
  std::string text = trim(lower(head));
  return text.rfind("<!doctype html", 0) == 0 || text.rfind("<html", 0) == 0 || text.rfind("<?xml", 0) == 0;
}

void validateJSONResponse(std::string_view bytes, const std::string& path) {
  auto head = bytes.substr(0, std::min<size_t>(512, bytes.size()));
  // Only the first 512 bytes are examined. When they are valid UTF-8, any leading '<' after
  // trimming counts as HTML, and the error carries up to 100 characters of it. Otherwise only the
  // looksLikeHTML prefixes count, and the error carries no excerpt.
  if (isValidUtf8(head)) {
    std::string trimmed = trim(head);
    if ((!trimmed.empty() && trimmed.front() == '<') || looksLikeHTML(bytes))
      throw DownloadError::htmlErrorResponse(path, firstCharacters(trimmed, 100));
    return;
  }
  if (looksLikeHTML(bytes)) throw DownloadError::htmlErrorResponse(path, "");
}

std::optional<double> retryAfter(const platform::HttpResponse& response, std::chrono::system_clock::time_point now) {
  auto header = response.headers.value("Retry-After");
  if (!header) return std::nullopt;
  const std::string& value = *header;
  // A leading space rules out the number form and falls through to the date parse. strtod must
  // consume the whole value: "120" gives 120, "-5" gives 0, and "5s" is tried as a date and fails.
  if (!value.empty() && !std::isspace(static_cast<unsigned char>(value.front()))) {
    char* end = nullptr;
    double seconds = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && *end == '\0') return std::max(0.0, seconds);
  }
  std::tm parts{};
  // Reads the fixed "Day, DD Mon YYYY HH:MM:SS" form; what follows it must trim to exactly GMT or
  // UTC, and timegm then reads the fields as UTC.
  const char* rest = strptime(value.c_str(), "%a, %d %b %Y %H:%M:%S", &parts);
  if (!rest) return std::nullopt;
  std::string zone = trim(rest);
  if (zone != "GMT" && zone != "UTC") return std::nullopt;
  // Any server can send any year strptime reads (0 to 9999); the clock spans
  // only about 1678 to 2261, so a date outside it is no usable hint. Whole
  // seconds hold every such year: the difference is taken there, never as
  // the clock's own ticks.
  const std::int64_t date = timegm(&parts);
  using std::chrono::system_clock;
  const auto seconds = [](system_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::seconds>(point.time_since_epoch()).count();
  };
  if (date <= seconds(system_clock::time_point::min()) || date >= seconds(system_clock::time_point::max()))
    return std::nullopt;
  // Subtracts in double seconds: a date 30 s after `now` gives 30, and one in the past gives 0.
  const double wait = static_cast<double>(date) - std::chrono::duration<double>(now.time_since_epoch()).count();
  return std::max(0.0, wait);
}

}  // namespace tessaro::HFClient
