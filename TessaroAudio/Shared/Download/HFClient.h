#pragma once
// What every hub request shares: the session (with the environment's
// proxies), the offline switch, the access token and the readers of hub
// responses.

#include "platform/http/HttpClient.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::HFClient {

// The shared session, created once on first use with the proxies of
// ModelRegistry::configureProxySettings(). Thread-safe.
platform::HttpClient& session();
// The configuration the shared session was made with; transfers that need a
// session of their own are made from it.
const platform::HttpConfiguration& sessionConfiguration();

// When on, every network operation of the download layer fails at once with
// DownloadError::networkDisabled. Thread-safe.
bool offlineMode();
void setOfflineMode(bool on);

// "HF_TOKEN", else "HUGGING_FACE_HUB_TOKEN", else "HUGGINGFACEHUB_API_TOKEN"
// (the first present, even when empty), read at each call.
std::optional<std::string> huggingFaceToken();

// Sets "Authorization: Bearer <token>" when a token exists and the request
// goes to the configured hub's origin (ModelRegistry::baseURL) over https, or
// over plain http to a loopback host. The token never goes anywhere else.
void authorize(platform::HttpRequest& request);

// The address of the entry whose rel= lists "next" in the "Link" header.
std::optional<std::string> nextPageURL(const platform::HttpResponse& response);
// The first 512 bytes, lower-cased and trimmed, begin with "<!doctype html",
// "<html" or "<?xml".
bool looksLikeHTML(std::string_view bytes);
// Throws DownloadError::htmlErrorResponse when the body is an HTML page (or
// anything beginning with "<") where JSON was expected.
void validateJSONResponse(std::string_view bytes, const std::string& path);
// Seconds from "Retry-After": a decimal number (negative → 0) or an HTTP date
// relative to `now` (past → 0); nullopt when absent or unreadable, and for a
// date the system clock cannot represent.
std::optional<double> retryAfter(const platform::HttpResponse& response,
                                 std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tessaro::HFClient
