#pragma once
// The catalog of the maker's applications as an observable model: the last
// successfully decoded entries, a loading flag and the last refresh's error.
//
// The catalog is outside input. Its address is a setting (the user default
// under addressKey) and must be an https address; plain http is accepted only
// for a loopback host (tests). Without the setting there is no catalog: a
// refresh then asks nothing of the network and changes nothing. A response whose status is not 2xx is an error,
// the body is capped at maxBodyBytes, and the whole fetch at fetchTimeout.
// Refreshes may overlap: only the newest one decides the entries and the
// error, an older one that ends later changes nothing, and the loading flag
// stays up until the newest ends. A failed refresh keeps the entries of the
// last success. Nothing is stored on disk.
//
// The transfer runs on a thread of its own; everything else, observers
// included, runs on the main loop. Main thread only.

#include "TolvaneKit/Catalog/TolvaneCatalogEntry.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Published.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class HttpClient;
class UserDefaults;
}  // namespace platform

namespace tolvane::kit {

class TolvaneCatalog {
public:
  static constexpr const char* path = "/tolvane/catalog.json";
  static constexpr const char* addressKey = "TolvaneKit.CatalogURL";
  static constexpr std::size_t maxBodyBytes = 1024 * 1024;
  static constexpr std::chrono::seconds fetchTimeout{15};

  // The address the user defaults hold under addressKey; nothing when the
  // setting is absent or empty.
  static std::optional<std::string> addressFrom(const platform::UserDefaults& defaults);

  // `loop` must outlive the catalog; the client is shared with the transfers.
  TolvaneCatalog(platform::MainLoop& loop, std::shared_ptr<platform::HttpClient> http,
                 std::optional<std::string> address);
  // Cancels the transfers still running and waits for their threads; their
  // completions then change nothing.
  ~TolvaneCatalog();
  TolvaneCatalog(const TolvaneCatalog&) = delete;
  TolvaneCatalog& operator=(const TolvaneCatalog&) = delete;

  platform::ChangeNotifier objectWillChange;
  platform::Published<std::vector<TolvaneCatalogEntry>> entries{{}, &objectWillChange};
  platform::Published<bool> isLoading{false, &objectWillChange};
  platform::Published<std::optional<std::string>> loadError{std::nullopt, &objectWillChange};

  // Nothing when no catalog is set.
  const std::optional<std::string>& address() const;

  // Fetches and decodes the catalog; the outcome is in the published fields.
  // `done` (optional) runs on the main loop once this refresh has ended,
  // also when a newer refresh has taken its place. Without an address it
  // ends at once and changes nothing.
  void refresh(std::function<void()> done = {});

private:
  struct State;
  std::shared_ptr<State> state_;
};

// Why `address` may not be fetched as the catalog, or nothing when it may:
// an https address, or http to a loopback host.
std::optional<std::string> catalogAddressProblem(const std::string& address);

}  // namespace tolvane::kit
