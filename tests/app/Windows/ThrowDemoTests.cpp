/*
 * Tests ThrowDemo, the button that counts down and then calls the throw callback, with time driven
 * by the virtual loop. start shows a 3, 2, 1 countdown at one step per second, disables the button
 * and, after three seconds, calls the callback once before resetting. The throwAnimation setting
 * hides the button and cancels a running countdown. Settings sit on in-memory defaults, so loading
 * a second record shows what was saved.
 */
#include "app/Windows/ThrowDemo.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tolvane {
namespace {

class ThrowDemoTest : public testing::Test {
protected:
  void advance(double seconds) {
    // Seconds are given as a double, so steps such as 0.999 s can land just before a one-second
    // boundary.
    loop.advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
  }

  platform::VirtualMainLoop loop;
  platform::InMemoryUserDefaults defaults;
  test::TemporaryFolder folder;
  AppSettings settings{AppSettings::Services{defaults, nullptr, [] { return std::vector<std::string>{"en"}; },
                                             folder.path()}};
  int throws = 0;
  // demo is declared after settings and throws, which its constructor and callback use.
  ThrowDemo demo{settings, loop, [this] { ++throws; }};
};

TEST_F(ThrowDemoTest, CountsThreeTwoOneASecondEachThenThrowsOnce) {
  EXPECT_EQ(demo.buttonTitle(), "Try a throw");
  EXPECT_TRUE(demo.buttonEnabled());
  std::vector<std::string> titles;
  auto watch = demo.changed.subscribe([&] { titles.push_back(demo.buttonTitle()); });
  demo.start();
  EXPECT_EQ(demo.buttonTitle(), "Throwing in 3\u2026");
  EXPECT_FALSE(demo.buttonEnabled());
  demo.start();  // a second click while counting is ignored
  advance(0.999);
  EXPECT_EQ(demo.countdown(), 3);
  // After 0.999 s the count is still 3 and after 1.001 s it is 2, so each step falls exactly on
  // the second.
  advance(0.002);
  EXPECT_EQ(demo.buttonTitle(), "Throwing in 2\u2026");
  advance(1);
  EXPECT_EQ(demo.countdown(), 1);
  EXPECT_EQ(throws, 0);
  advance(0.998);
  EXPECT_EQ(throws, 0);
  // 1.001 + 1 + 0.998 = 2.999 s gives no throw and 0.002 s more gives one, so the throw comes at 3
  // s.
  advance(0.002);
  EXPECT_EQ(throws, 1);
  EXPECT_EQ(demo.buttonTitle(), "Try a throw");
  EXPECT_TRUE(demo.buttonEnabled());
  // The changed notices give one title per step plus the reset, so there is no notice at all for
  // the ignored second start.
  EXPECT_EQ(titles, (std::vector<std::string>{"Throwing in 3\u2026", "Throwing in 2\u2026", "Throwing in 1\u2026",
                                              "Try a throw"}));
  advance(10);
  EXPECT_EQ(throws, 1);

  demo.start();
  advance(3.001);
  EXPECT_EQ(throws, 2) << "a demo can run again";
}

TEST_F(ThrowDemoTest, OnlySwitchingThrowingOffCancelsAndThenNothingIsThrown) {
  demo.start();
  advance(1.5);
  // Switching off at 1.5 s stops the countdown, and advancing a further 5 s shows that no throw
  // comes from it.
  demo.setThrowAnimation(false);
  EXPECT_FALSE(settings.throwAnimation.get());
  EXPECT_FALSE(demo.showsButton());
  EXPECT_FALSE(demo.countdown());
  advance(5);
  EXPECT_EQ(throws, 0);

  demo.setThrowAnimation(true);
  EXPECT_TRUE(demo.showsButton());
  EXPECT_EQ(demo.buttonTitle(), "Try a throw");
  // Each switch is saved: a record loaded from the same store sees it.
  const auto services = [this] {
    return AppSettings::Services{defaults, nullptr, [] { return std::vector<std::string>{"en"}; }, folder.path()};
  };
  EXPECT_TRUE(AppSettings::load(services())->throwAnimation.get());
  demo.setThrowAnimation(false);
  EXPECT_FALSE(AppSettings::load(services())->throwAnimation.get());
}

TEST_F(ThrowDemoTest, ADemoOutlivedByItsTimerDoesNothing) {
  auto short_lived = std::make_unique<ThrowDemo>(settings, loop, [this] { ++throws; });
  short_lived->start();
  // The demo is destroyed while its timers are still pending, and they must then do nothing.
  short_lived.reset();
  advance(5);
  EXPECT_EQ(throws, 0);
}

}  // namespace
}  // namespace tolvane
