/*
 * Tests CleanupTargets, which restricts cleanup to apps by bundle identifier. Scope allApps allows
 * every target, even an unknown one. Scope onlyListed allows only an exact, case-sensitive match
 * from its list. The tests also fix add and remove, the scope names, and the JSON form. A
 * malformed JSON document must throw and leave the decoded object as it was.
 */
#include "app/Refinement/CleanupTargets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane {
namespace {

using App = CleanupTargets::App;
using Scope = CleanupTargets::Scope;

// Under onlyListed, an absent or empty bundle ID is never allowed, and an empty list allows
// nothing. A default-constructed value allows everything.
TEST(CleanupTargets, AllowsByScopeAndExactBundleID) {
  CleanupTargets listed{Scope::onlyListed, {App{"com.example.Editor", "Editor"}}};
  const struct {
    const char* name;
    CleanupTargets targets;
    std::optional<std::string> bundleID;
    bool allowed;
  } cases[] = {
      {"default, unknown target", CleanupTargets{}, std::nullopt, true},
      {"default, any target", CleanupTargets{}, "com.example.Mail", true},
      {"empty list", CleanupTargets{Scope::onlyListed, {}}, "com.example.Editor", false},
      {"listed", listed, "com.example.Editor", true},
      {"other case", listed, "com.example.editor", false},
      {"absent", listed, std::nullopt, false},
      {"empty", listed, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.targets.allows(c.bundleID), c.allowed) << c.name;
}

// add ignores an ID already present, keeping the first name, so "Renamed Editor" is discarded; new
// IDs go to the end. remove deletes every entry with the ID and ignores unknown IDs.
TEST(CleanupTargets, AddKeepsFirstNameAndRemoveDropsEveryCopy) {
  CleanupTargets targets;
  targets.add({"com.example.Editor", "Editor"});
  targets.add({"com.example.Mail", "Mail"});
  targets.add({"com.example.Editor", "Renamed Editor"});
  EXPECT_EQ(targets.apps, (std::vector<App>{{"com.example.Editor", "Editor"}, {"com.example.Mail", "Mail"}}));

  // A decoded list may hold a bundle identifier twice; remove takes both.
  targets.apps.push_back({"com.example.Editor", "Editor again"});
  // This add appends after the hand-inserted duplicate. The remove below must then drop both
  // Editor entries, leaving Mail and Notes in that order.
  targets.add({"com.example.Notes", "Notes"});
  targets.remove("com.example.Editor");
  EXPECT_EQ(targets.apps, (std::vector<App>{{"com.example.Mail", "Mail"}, {"com.example.Notes", "Notes"}}));
  targets.remove("com.example.Unknown");
  EXPECT_EQ(targets.apps.size(), 2u);
}

// allScopes starts with allApps. id gives the spelling used in JSON and displayName the label a
// user sees.
TEST(CleanupTargets, ScopeNamesAndOrder) {
  EXPECT_EQ(CleanupTargets::allScopes[0], Scope::allApps);
  EXPECT_STREQ(id(Scope::allApps), "allApps");
  EXPECT_STREQ(id(Scope::onlyListed), "onlyListed");
  EXPECT_STREQ(displayName(Scope::allApps), "All apps");
  EXPECT_STREQ(displayName(Scope::onlyListed), "Only these apps");
}

// scope is written by its id, and each app as an object with bundleID and name. Decoding yields an
// equal value, and an empty apps array decodes fine.
TEST(CleanupTargets, JsonRoundTrip) {
  const CleanupTargets targets{Scope::onlyListed, {{"com.example.Editor", "Editor"}, {"com.example.Mail", "Mail"}}};
  const nlohmann::json j = targets;
  EXPECT_EQ(j, nlohmann::json::parse(R"({"scope": "onlyListed",
      "apps": [{"bundleID": "com.example.Editor", "name": "Editor"}, {"bundleID": "com.example.Mail", "name": "Mail"}]})"));
  EXPECT_EQ(j.get<CleanupTargets>(), targets);
  EXPECT_EQ(nlohmann::json::parse(R"({"scope": "onlyListed", "apps": []})").get<CleanupTargets>(),
            (CleanupTargets{Scope::onlyListed, {}}));
}

// The documents have an unknown or wrongly cased scope, a missing key, a wrong type, or an app
// without a name, or they are not an object at all. Each must throw and leave the target
// untouched, so decoding may not assign half a document.
TEST(CleanupTargets, RejectsIncompleteOrUnknownDocuments) {
  const char* documents[] = {
      R"({"scope": "someApps", "apps": []})",
      R"({"scope": "allapps", "apps": []})",
      R"({"scope": "allApps"})",
      R"({"apps": []})",
      R"({"scope": 1, "apps": []})",
      R"({"scope": "allApps", "apps": {}})",
      R"({"scope": "allApps", "apps": [{"bundleID": "com.example.Editor"}]})",
      R"([])",
  };
  for (const char* document : documents) {
    CleanupTargets untouched{Scope::onlyListed, {{"com.example.Editor", "Editor"}}};
    const CleanupTargets before = untouched;
    EXPECT_THROW(nlohmann::json::parse(document).get_to(untouched), nlohmann::json::exception) << document;
    EXPECT_EQ(untouched, before) << document;
  }
}

}  // namespace
}  // namespace tolvane
