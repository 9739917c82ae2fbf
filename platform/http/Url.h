#pragma once
// The parts of an absolute http(s) URL that policies look at: scheme, user
// information, host and port. Not a general URL library: enough to compare
// origins, recognise loopback hosts and take proxy addresses apart.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Url {
  std::string scheme;    // lower case, "https"
  std::string userInfo;  // "user:password" or empty
  std::string host;      // lower case; an IPv6 address without its brackets
  std::optional<int> port;  // only when written in the URL
  std::string pathAndQuery;  // from the first "/" (or "?") on, without the fragment; may be empty

  // nullopt when the text has no "scheme://", no host, or a port that is not a
  // number from 0 to 65535.
  static std::optional<Url> parse(std::string_view text);

  // The written port, else 443 for https and 80 for http, else -1.
  int effectivePort() const;
  // Same scheme, host and effective port.
  bool sameOrigin(const Url& other) const;
  // 127.0.0.0/8, ::1 and "localhost".
  bool isLoopback() const;
};

// The URL text with any "user:password@" removed, for messages and logs.
std::string redactUserInfo(std::string_view url);

}  // namespace platform
