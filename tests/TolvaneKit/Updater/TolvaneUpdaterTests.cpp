// The updater checks nothing before it was started, and afterwards says
// where updates come from instead of fetching anything.

#include "TolvaneKit/Updater/TolvaneUpdater.h"

#include <gtest/gtest.h>

namespace tolvane::kit {
namespace {

TEST(TolvaneUpdaterTest, ACheckBeforeStartDoesNothingAndAfterwardPresentsTheNotice) {
  TolvaneUpdater updater;
  std::vector<UpdateNotice> shown;
  updater.setPresenter([&shown](const UpdateNotice& notice) { shown.push_back(notice); });
  updater.checkForUpdates();
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(updater.isStarted());

  updater.start();
  updater.start();
  EXPECT_TRUE(updater.isStarted());
  updater.checkForUpdates();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].messageText, "Updates come from your package manager");
  EXPECT_NE(shown[0].informativeText.find("never downloads or installs updates"), std::string::npos);

  updater.setPresenter(nullptr);
  updater.checkForUpdates();
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace tolvane::kit
