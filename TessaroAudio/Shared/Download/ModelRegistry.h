#pragma once
// Hub addresses: the base address, repository path overrides, the four URL
// forms of the hub and the proxies the shared session uses.
//
// The base address, the overrides and the environment are meant to be set
// before downloads start; they are guarded, but a change during a running
// download affects only the requests built after it.

#include "platform/core/Environment.h"
#include "platform/http/HttpClient.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro::ModelRegistry {

// The public hub's origin, used when nothing else is set.
inline constexpr std::string_view defaultBaseURL = "https://huggingface.co";

class Error : public std::runtime_error {
public:
  // "Invalid URL construction: " + text
  explicit Error(const std::string& text) : std::runtime_error("Invalid URL construction: " + text), text_(text) {}
  const std::string& text() const { return text_; }

private:
  std::string text_;
};

// The first of: the value set with setBaseURL, "REGISTRY_URL",
// "MODEL_REGISTRY_URL", defaultBaseURL. Used unchanged: scheme and host, no
// trailing slash.
std::string baseURL();
void setBaseURL(std::optional<std::string> url);

// Repository id (or its leading components) → the path to use instead.
std::map<std::string, std::string> repoOverrides();
void setRepoOverrides(std::map<std::string, std::string> overrides);

// The environment the registry and the hub client read; the process
// environment unless a test installs another (which must outlive its use).
const platform::Environment& environment();
void setEnvironment(const platform::Environment* environment);

// The longest matching override key wins; a key matches the whole id or its
// leading path components ("org" matches "org/model", not "organisation").
std::string mapRepoPath(std::string_view repo);

// base + "/" + mapRepoPath(repo) + "/resolve/main/" + path
std::string resolveModel(std::string_view repo, std::string_view path);
// base + "/api/models/" + mapRepoPath(repo) + "/" + path
std::string apiModels(std::string_view repo, std::string_view path);
// base + "/api/datasets/" + dataset + "/" + path
std::string apiDatasets(std::string_view dataset, std::string_view path);
// base + "/datasets/" + dataset + "/resolve/main/" + path
std::string resolveDataset(std::string_view dataset, std::string_view path);
// base + "/datasets/" + dataset + "/resolve/main"; text only, never fails.
std::string resolveDatasetBase(std::string_view dataset);
// The URL builders above join plain strings (no percent-encoding) and throw
// Error when the result is no valid absolute URL.

struct ProxySettings {
  std::optional<platform::HttpProxy> http;
  std::optional<platform::HttpProxy> https;
};

// From the lower-case "https_proxy" and "http_proxy" only; nullopt when
// neither gives a usable proxy.
std::optional<ProxySettings> configureProxySettings();
// `type` is "HTTPS" or "HTTP". Needs a host and an explicit port; a bad value
// is logged (without any user name or password) and ignored.
std::optional<platform::HttpProxy> parseProxyURL(std::string_view text, std::string_view type);

}  // namespace tessaro::ModelRegistry
