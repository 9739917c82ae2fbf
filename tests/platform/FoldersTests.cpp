/*
 * Checks that XdgFolders takes each folder from an absolute XDG variable, falls back below HOME
 * when the variable is relative or missing, and follows a TMPDIR set after the folders were made.
 */
#include "platform/core/Environment.h"
#include "platform/folders/Folders.h"

#include <gtest/gtest.h>

TEST(Folders, FollowXdgVariablesAndFallBackBelowHome) {
  platform::MapEnvironment env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "relative"}});
  platform::XdgFolders folders(env);
  EXPECT_EQ(folders.applicationSupport(), "/data");
  EXPECT_EQ(folders.caches(), "/home/u/.cache");  // relative values are ignored
  EXPECT_EQ(folders.configuration(), "/home/u/.config");
  EXPECT_EQ(folders.temporary(), "/tmp");
  env.set("TMPDIR", "/var/tmp");
  EXPECT_EQ(folders.temporary(), "/var/tmp");
  EXPECT_EQ(folders.resources().filename(), "tolvane-voice");
}
