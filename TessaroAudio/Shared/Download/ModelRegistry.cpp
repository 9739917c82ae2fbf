/*
 * Keeps the process-wide hub settings in one mutex-guarded state, builds hub URLs from them and
 * reads proxy settings from the environment. Each URL builder reads the base address, rewrites the
 * repository id through the overrides, joins the pieces and validates the result with checked.
 * Setters replace a value under the lock, and the base address and overrides are handed out as
 * copies, so callers never hold the lock while using them. Proxy parsing shares only the
 * environment and the logger with the URL builders.
 */
#include "TessaroAudio/Shared/Download/ModelRegistry.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/http/Url.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tessaro::ModelRegistry {
namespace {

struct State {
  std::mutex mutex;
  // Empty means nothing was set with setBaseURL, so baseURL falls back to the environment and then
  // to the default.
  std::optional<std::string> customBaseURL;
  std::map<std::string, std::string> overrides;
  // Null selects the shared process environment; a non-null pointer is not owned here.
  const platform::Environment* environment = nullptr;
};

State& state() {
  static State instance;
  return instance;
}

const AppLogger& logger() {
  static const AppLogger instance("ModelRegistry");
  return instance;
}

// Accepts text only when it parses as a URL and contains none of the listed characters and no
// control character below 0x20; otherwise it throws Error carrying the whole text, so a path such
// as "a b.bin" fails on its space.
std::string checked(std::string text) {
  static const std::string_view forbidden = " \t\r\n\"<>\\^`{|}";
  bool valid = platform::Url::parse(text).has_value() &&
               std::none_of(text.begin(), text.end(), [](char c) {
                 return forbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
               });
  if (!valid) throw Error(text);
  return text;
}

}  // namespace

std::string baseURL() {
  {
    std::lock_guard lock(state().mutex);
    if (state().customBaseURL) return *state().customBaseURL;
  }
  // The lock is released before this call, because environment() takes the same non-recursive
  // mutex.
  const auto& env = environment();
  // REGISTRY_URL wins over MODEL_REGISTRY_URL when both are set; either value is returned as is,
  // without going through checked.
  if (auto value = env.get("REGISTRY_URL")) return *value;
  if (auto value = env.get("MODEL_REGISTRY_URL")) return *value;
  return std::string(defaultBaseURL);
}

void setBaseURL(std::optional<std::string> url) {
  std::lock_guard lock(state().mutex);
  state().customBaseURL = std::move(url);
}

std::map<std::string, std::string> repoOverrides() {
  std::lock_guard lock(state().mutex);
  return state().overrides;
}

void setRepoOverrides(std::map<std::string, std::string> overrides) {
  std::lock_guard lock(state().mutex);
  state().overrides = std::move(overrides);
}

const platform::Environment& environment() {
  std::lock_guard lock(state().mutex);
  return state().environment ? *state().environment : platform::ProcessEnvironment::shared();
}

void setEnvironment(const platform::Environment* environment) {
  std::lock_guard lock(state().mutex);
  state().environment = environment;
}

std::string mapRepoPath(std::string_view repo) {
  auto overrides = repoOverrides();
  if (overrides.empty()) return std::string(repo);
  std::vector<std::pair<std::string, std::string>> keys(overrides.begin(), overrides.end());
  // Longest keys first; stable, so keys of equal length keep the map's ascending order. Example:
  // with "org" → "mirror/org" and "org/model" → "x", the id "org/model" yields "x" and "org/other"
  // yields "mirror/org/other".
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [key, value] : keys) {
    if (repo == key) return value;
    // The remainder of the id, starting with its '/', is appended to the replacement.
    if (repo.size() > key.size() && repo.substr(0, key.size()) == key && repo[key.size()] == '/')
      return value + std::string(repo.substr(key.size()));
  }
  return std::string(repo);
}

std::string resolveModel(std::string_view repo, std::string_view path) {
  return checked(baseURL() + "/" + mapRepoPath(repo) + "/resolve/main/" + std::string(path));
}

std::string apiModels(std::string_view repo, std::string_view path) {
  return checked(baseURL() + "/api/models/" + mapRepoPath(repo) + "/" + std::string(path));
}

std::string apiDatasets(std::string_view dataset, std::string_view path) {
  return checked(baseURL() + "/api/datasets/" + std::string(dataset) + "/" + std::string(path));
}

std::string resolveDataset(std::string_view dataset, std::string_view path) {
  return checked(baseURL() + "/datasets/" + std::string(dataset) + "/resolve/main/" + std::string(path));
}

std::string resolveDatasetBase(std::string_view dataset) {
  return baseURL() + "/datasets/" + std::string(dataset) + "/resolve/main";
}

namespace {

// The proxy text without anything from its scheme up to its last "@": a
// password written with an unencoded "/", "?" or "#" ends the authority early,
// and whatever came before the last "@" may be part of it.
std::string withoutCredentials(std::string_view text) {
  auto at = text.rfind('@');
  if (at == std::string_view::npos) return std::string(text);
  auto schemeEnd = text.find("://");
  auto authorityStart = schemeEnd == std::string_view::npos || schemeEnd > at ? 0 : schemeEnd + 3;
  return std::string(text.substr(0, authorityStart)) + std::string(text.substr(at + 1));
}

// An "@" after the authority (in what parses as path, query or fragment).
bool hasStrayAt(std::string_view text) {
  auto schemeEnd = text.find("://");
  auto authorityEnd = text.find_first_of("/?#", schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3);
  return authorityEnd != std::string_view::npos && text.find('@', authorityEnd) != std::string_view::npos;
}

}  // namespace

std::optional<platform::HttpProxy> parseProxyURL(std::string_view text, std::string_view type) {
  auto url = platform::Url::parse(text);
  // A proxy address has no use for a path; an "@" after the authority means
  // credentials that were not percent-encoded, so host and port are not what
  // they seem.
  if (!url || url->host.empty() || !url->port || hasStrayAt(text)) {
    // A proxy address may carry credentials: they never reach the log.
    logger().warning("Invalid " + std::string(type) + " proxy URL: " + withoutCredentials(text));
    return std::nullopt;
  }
  // Checked only after validation, so a malformed value is logged whatever its type, while a
  // well-formed value of an unknown type is dropped without a log.
  if (type != "HTTPS" && type != "HTTP") return std::nullopt;
  // Only host and port reach the log, so credentials in a valid URL stay out of it.
  logger().info("Configured " + std::string(type) + " proxy: " + url->host + ":" + std::to_string(*url->port));
  return platform::HttpProxy{url->host, *url->port};
}

std::optional<ProxySettings> configureProxySettings() {
  ProxySettings settings;
  const auto& env = environment();
  // Each variable is parsed on its own; an invalid one leaves its field empty without affecting
  // the other.
  if (auto value = env.get("https_proxy")) settings.https = parseProxyURL(*value, "HTTPS");
  if (auto value = env.get("http_proxy")) settings.http = parseProxyURL(*value, "HTTP");
  // nullopt both when neither variable is set and when every set one failed to parse.
  if (!settings.http && !settings.https) return std::nullopt;
  return settings;
}

}  // namespace tessaro::ModelRegistry
