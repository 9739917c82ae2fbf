/*
 * Checks how preferredLanguages turns the locale variables of a map-backed environment into an
 * ordered list of language tags.
 */
#include "app/Core/PreferredLanguages.h"

#include "platform/core/Environment.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(PreferredLanguagesTest, ReadsTheLocaleEnvironmentInOrder) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::vector<std::string> expected;
  };
  // Traced from the rows: LC_ALL beats LC_MESSAGES beats LANG and an empty LC_ALL is skipped;
  // suffixes after a dot or at sign are dropped and underscores become hyphens; LANGUAGE's colon
  // list, empty items dropped, supplies the tags when set; C or POSIX yields nothing, LANGUAGE
  // included.
  const std::vector<Case> cases = {
      {{}, {}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
      {{{"LANG", "C.UTF-8"}}, {}},
      {{{"LANG", "POSIX"}, {"LANGUAGE", "ja:en"}}, {}},  // LANGUAGE needs a real locale
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:ja::en_US"}}, {"zh-TW", "ja", "en-US"}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA.UTF-8"}}, {"fr-CA"}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA"}, {"LC_ALL", "sr_RS@latin"}}, {"sr-RS"}},
      {{{"LC_ALL", ""}, {"LANG", "ko_KR.eucKR"}, {"LANGUAGE", "ko:ko_KR"}}, {"ko", "ko-KR"}},
  };
  for (const Case& c : cases) {
    platform::MapEnvironment environment(c.variables);
    EXPECT_EQ(preferredLanguages(environment), c.expected);
  }
}

}  // namespace
}  // namespace tolvane
