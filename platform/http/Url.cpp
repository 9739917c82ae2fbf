#include "platform/http/Url.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  for (char c : text.substr(0, schemeEnd))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  Url url;
  url.scheme = lower(text.substr(0, schemeEnd));
  auto rest = text.substr(schemeEnd + 3);
  auto authorityEnd = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authorityEnd);
  if (authorityEnd != std::string_view::npos) {
    auto tail = rest.substr(authorityEnd);
    url.pathAndQuery = std::string(tail.substr(0, tail.find('#')));
  }
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    url.userInfo = std::string(authority.substr(0, at));
    authority = authority.substr(at + 1);
  }
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = lower(authority.substr(1, close - 1));
    auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
      hasPort = true;
    }
  } else {
    auto colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      hasPort = true;
      authority = authority.substr(0, colon);
    }
    url.host = lower(authority);
  }
  if (url.host.empty()) return std::nullopt;
  if (hasPort) {
    if (portText.empty() || portText.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : portText) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    url.port = port;
  }
  return url;
}

int Url::effectivePort() const {
  if (port) return *port;
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return -1;
}

bool Url::sameOrigin(const Url& other) const {
  return scheme == other.scheme && host == other.host && effectivePort() == other.effectivePort();
}

bool Url::isLoopback() const {
  if (host == "localhost" || host == "::1") return true;
  return host.rfind("127.", 0) == 0 &&
         std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

std::string redactUserInfo(std::string_view url) {
  auto schemeEnd = url.find("://");
  auto authorityStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  auto authorityEnd = url.find_first_of("/?#", authorityStart);
  auto authority = url.substr(authorityStart, authorityEnd == std::string_view::npos ? std::string_view::npos
                                                                                     : authorityEnd - authorityStart);
  auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, authorityStart));
  out += url.substr(authorityStart + at + 1);
  return out;
}

}  // namespace platform
