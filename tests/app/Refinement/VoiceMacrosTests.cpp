/*
 * Tests VoiceMacros::apply, which replaces trigger phrases with their stored expansions, and the
 * identity and JSON form of VoiceMacro. Triggers match whole words regardless of case. Longer
 * triggers, counted in characters, go first; ties keep list order. Each macro works on the output
 * of the ones before it but never re-scans its own insertions. Blank triggers are ignored, and
 * line breaks in an expansion become spaces. Ids are uppercase version-4 UUIDs, and decoding needs
 * all three fields.
 */
#include "app/Refinement/VoiceMacros.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Worked row: "a b éé" has 6 characters against 5 for "éé éé", so it runs first. "a b éé éé"
// becomes "F éé", leaving nothing for the other macro. In the chained row, "sig" becomes "brb
// soon" and the later macro turns "brb" into "be right back". A trigger's trailing space is kept
// and must match, so "ok brb" stays unchanged.
TEST(VoiceMacros, Replacements) {
  const VoiceMacro address("my address", "1 Main Street");
  const VoiceMacro shortAddress("address", "ADDR");
  const struct {
    const char* name;
    std::vector<VoiceMacro> macros;
    std::string text;
    std::string expected;
  } cases[] = {
      {"no macros", {}, "send it to my address", "send it to my address"},
      {"blank triggers only", {{"", "x"}, {" \n\t", "y"}}, "send it now", "send it now"},
      {"longest first", {address, shortAddress}, "send it to my address", "send it to 1 Main Street"},
      {"longest first, other order", {shortAddress, address}, "send it to my address", "send it to 1 Main Street"},
      {"case-insensitive, expansion as stored", {{"Sign Off", "Best, Ana"}}, "sign off and SIGN OFF",
       "Best, Ana and Best, Ana"},
      {"whole words only", {{"cat", "dog"}}, "concatenate the cat, Cat's cat.", "concatenate the dog, Cat's dog."},
      {"no match inside a longer word", {{"period", "."}}, "it happens periodically", "it happens periodically"},
      {"several words match at word boundaries", {{"new line", "NL"}}, "renew lines, a new line", "renew lines, a NL"},
      {"boundaries of other scripts", {{"\u6771\u4eac", "Tokyo"}, {"stra\u00dfe", "St."}}, "Hauptstra\u00dfe, stra\u00dfe, \u6771\u4eac\u306b\u884c\u304f",
       "Hauptstra\u00dfe, St., Tokyo\u306b\u884c\u304f"},
      {"equal lengths in list order", {{"go on", "X"}, {"on it", "Y"}}, "go on it", "X it"},
      {"equal lengths in list order, swapped", {{"on it", "Y"}, {"go on", "X"}}, "go on it", "go Y"},
      {"later macro expands an earlier expansion", {{"sig", "brb soon"}, {"brb", "be right back"}}, "sig",
       "be right back soon"},
      {"no re-scan of own insertion", {{"a", "aa"}}, "a b a", "aa b aa"},
      {"stored trailing space must match", {{"brb ", "be right back "}}, "ok brb", "ok brb"},
      // "\u00e9\u00e9 \u00e9\u00e9" is 5 characters in 9 bytes, "a b \u00e9\u00e9" 6 characters in 8 bytes.
      {"length counts characters, not bytes", {{"\u00e9\u00e9 \u00e9\u00e9", "E"}, {"a b \u00e9\u00e9", "F"}},
       "a b \u00e9\u00e9 \u00e9\u00e9", "F \u00e9\u00e9"},
      {"line breaks of an expansion become spaces", {{"sig", "Best,\nAna\n"}}, "thanks sig", "thanks Best, Ana"},
      {"non-ASCII case folding", {{"\u00c9T\u00c9", "summer"}}, "cet \u00e9t\u00e9", "cet summer"},
  };
  for (const auto& c : cases) EXPECT_EQ(VoiceMacros::apply(c.macros, c.text), c.expected) << c.name;
}

// A hundred new macros must each match the version-4 pattern, with a 4 and a variant digit of 8,
// 9, A or B in place, and no two ids may repeat. A lowercase id, given directly or in JSON, is
// stored uppercased. Equality includes the id, so a new macro with the same trigger and expansion
// differs.
TEST(VoiceMacros, IdentityAndJson) {
  const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> ids;
  for (int k = 0; k < 100; ++k) {
    const VoiceMacro macro("t", "e");
    EXPECT_TRUE(std::regex_match(macro.id, uuid)) << macro.id;
    ids.insert(macro.id);
  }
  EXPECT_EQ(ids.size(), 100u);

  const VoiceMacro macro("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "sig", "Best,\nAna");
  EXPECT_EQ(macro.id, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const nlohmann::json j = macro;
  EXPECT_EQ(j, nlohmann::json::parse(
                   R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "trigger": "sig", "expansion": "Best,\nAna"})"));
  EXPECT_EQ(j.get<VoiceMacro>(), macro);
  EXPECT_EQ(nlohmann::json::parse(R"([{"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "trigger": "sig",
                                      "expansion": "Best,\nAna"}])").get<std::vector<VoiceMacro>>(),
            std::vector<VoiceMacro>{macro});
  EXPECT_NE(VoiceMacro("sig", "Best,\nAna"), macro);
}

// A missing field, a malformed or dashless id, or a non-string trigger makes decoding throw a JSON
// exception. An id one hex digit short makes the constructor throw invalid_argument.
TEST(VoiceMacros, RejectsIncompleteDocuments) {
  const char* documents[] = {
      R"({"trigger": "a", "expansion": "b"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "expansion": "b"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "trigger": "a"})",
      R"({"id": "not-a-uuid", "trigger": "a", "expansion": "b"})",
      R"({"id": "E621E1F8C36C495A93FC0C247A3E6E5F", "trigger": "a", "expansion": "b"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "trigger": 3, "expansion": "b"})",
  };
  for (const char* document : documents)
    EXPECT_THROW(nlohmann::json::parse(document).get<VoiceMacro>(), nlohmann::json::exception) << document;
  EXPECT_THROW(VoiceMacro("E621E1F8-C36C-495A-93FC-0C247A3E6E5", "a", "b"), std::invalid_argument);
}

}  // namespace
}  // namespace tolvane
