#pragma once
// In which applications the clean-up pass runs: all of them, or only the
// listed ones. Stored inside the settings record as
// {"scope": "allApps" | "onlyListed", "apps": [{"bundleID": …, "name": …}]}.

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct CleanupTargets {
  enum class Scope { allApps, onlyListed };
  static constexpr std::array<Scope, 2> allScopes = {Scope::allApps, Scope::onlyListed};

  // One listed application, identified by its bundle identifier.
  struct App {
    std::string bundleID;
    std::string name;

    const std::string& id() const { return bundleID; }
    bool operator==(const App&) const = default;
  };

  Scope scope = Scope::allApps;
  std::vector<App> apps;

  // With `allApps` every target, also an unknown (absent) one. With
  // `onlyListed` only a listed bundle identifier, compared exactly.
  bool allows(const std::optional<std::string>& bundleID) const;

  // Appends the app unless its bundle identifier is already listed (the
  // listed name is kept).
  void add(const App& app);

  // Removes every listed app with this bundle identifier, keeping the order of the rest.
  void remove(const std::string& bundleID);

  bool operator==(const CleanupTargets&) const = default;
};

// The stored raw value ("allApps", "onlyListed"), which is also the scope's id.
const char* id(CleanupTargets::Scope scope);
// The name shown in the preferences ("All apps", "Only these apps").
const char* displayName(CleanupTargets::Scope scope);

// JSON form. Decoding throws a nlohmann::json::exception when "scope" or
// "apps" (or an app's "bundleID" or "name") is missing or of the wrong type,
// or the scope is not one of the two raw values.
void to_json(nlohmann::json& j, const CleanupTargets::App& app);
void to_json(nlohmann::ordered_json& j, const CleanupTargets::App& app);  // "bundleID", "name"
void from_json(const nlohmann::json& j, CleanupTargets::App& app);
void to_json(nlohmann::json& j, const CleanupTargets& targets);
void to_json(nlohmann::ordered_json& j, const CleanupTargets& targets);  // "scope", "apps"
void from_json(const nlohmann::json& j, CleanupTargets& targets);

}  // namespace tolvane
