// Texts name the key that stands for fn on this desktop.

#include "app/Windows/FnKeyName.h"

#include "platform/core/Environment.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(FnKeyNameTest, BindingNamesSayWhichKeyStandsForFn) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"fn", "Right Ctrl", "Right Ctrl"},
      {"fn⌃", "Right Ctrl", "Right Ctrl+⌃"},
      {"fnSpace", "Menu", "Menu+Space"},
      {"⌥Space", "Right Ctrl", "⌥Space"},
      {"None", "Right Ctrl", "None"},
  };
  for (const auto& [name, key, expected] : cases) EXPECT_EQ(withDesktopFnKey(name, key), expected) << name;
}

TEST(FnKeyNameTest, TheKeyComesFromTheEnvironmentWithAReadableName) {
  platform::MapEnvironment environment;
  EXPECT_EQ(desktopFnKeyName(environment), "Right Ctrl");
  environment.set("TOLVANE_FN_KEY", "Super_R");
  EXPECT_EQ(desktopFnKeyName(environment), "Right Super");
  environment.set("TOLVANE_FN_KEY", "Menu");
  EXPECT_EQ(desktopFnKeyName(environment), "Menu");
}

}  // namespace
}  // namespace tolvane
