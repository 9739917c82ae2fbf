/*
 * Decides whether clean-up runs for a bundle identifier and keeps the app list free of repeated
 * identifiers. Converts the targets to and from JSON through nlohmann's to_json and from_json
 * hooks, storing the scope as its id string. The ordered_json overloads write keys in a fixed
 * order, "bundleID" then "name", and "scope" then "apps".
 */
#include "app/Refinement/CleanupTargets.h"

#include <algorithm>

namespace tolvane {

bool CleanupTargets::allows(const std::optional<std::string>& bundleID) const {
  if (scope == Scope::allApps) return true;
  // Under onlyListed, an absent or empty identifier is refused even if an app with an empty
  // bundleID is listed.
  if (!bundleID || bundleID->empty()) return false;
  return std::any_of(apps.begin(), apps.end(), [&](const App& app) { return app.bundleID == *bundleID; });
}

void CleanupTargets::add(const App& app) {
  // Only bundleID is compared, so the same app under another name is still a duplicate.
  const bool listed = std::any_of(apps.begin(), apps.end(), [&](const App& a) { return a.bundleID == app.bundleID; });
  if (!listed) apps.push_back(app);
}

void CleanupTargets::remove(const std::string& bundleID) {
  std::erase_if(apps, [&](const App& app) { return app.bundleID == bundleID; });
}

const char* id(CleanupTargets::Scope scope) {
  return scope == CleanupTargets::Scope::allApps ? "allApps" : "onlyListed";
}

const char* displayName(CleanupTargets::Scope scope) {
  return scope == CleanupTargets::Scope::allApps ? "All apps" : "Only these apps";
}

void to_json(nlohmann::json& j, const CleanupTargets::App& app) {
  j = nlohmann::json{{"bundleID", app.bundleID}, {"name", app.name}};
}

void to_json(nlohmann::ordered_json& j, const CleanupTargets::App& app) {
  j = nlohmann::ordered_json::object();
  j["bundleID"] = app.bundleID;
  j["name"] = app.name;
}

void from_json(const nlohmann::json& j, CleanupTargets::App& app) {
  app.bundleID = j.at("bundleID").get<std::string>();
  app.name = j.at("name").get<std::string>();
}

void to_json(nlohmann::json& j, const CleanupTargets& targets) {
  j = nlohmann::json{{"scope", id(targets.scope)}, {"apps", targets.apps}};
}

void to_json(nlohmann::ordered_json& j, const CleanupTargets& targets) {
  j = nlohmann::ordered_json::object();
  j["scope"] = id(targets.scope);
  // The vector is converted element by element through the ordered_json App overload above.
  j["apps"] = targets.apps;
}

void from_json(const nlohmann::json& j, CleanupTargets& targets) {
  const auto raw = j.at("scope").get<std::string>();
  // The stored string is matched against id() of each scope, so id is the single source of the raw
  // values.
  const auto scope = std::find_if(CleanupTargets::allScopes.begin(), CleanupTargets::allScopes.end(),
                                  [&](CleanupTargets::Scope s) { return raw == id(s); });
  if (scope == CleanupTargets::allScopes.end())
    throw nlohmann::json::other_error::create(501, "unknown clean-up scope \"" + raw + "\"", &j);
  // Both fields are decoded into locals before assignment, so targets stays unchanged when either
  // throws.
  auto apps = j.at("apps").get<std::vector<CleanupTargets::App>>();
  targets.scope = *scope;
  targets.apps = std::move(apps);
}

}  // namespace tolvane
