#include "platform/keys/SyntheticKeyEvents.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SyntheticKeyEvents, TapLeavesOutAnnouncedEventsOnlyInOrder) {
  SyntheticKeyEvents events;
  events.announce(200, true);  // before the tap existed: not its business
  auto filter = events.subscribe();
  events.announce(201, true);
  events.announce(201, false);
  events.announce(50, true);
  events.announce(50, false);

  EXPECT_FALSE(filter->consume(200, true));
  EXPECT_FALSE(filter->consume(38, true));  // the user's own key
  EXPECT_TRUE(filter->consume(201, true));
  EXPECT_FALSE(filter->consume(201, true));  // announced once, left out once
  // 201 up never reached the tap: seeing the later 50 down forgets it.
  EXPECT_TRUE(filter->consume(50, true));
  EXPECT_FALSE(filter->consume(201, false));
  EXPECT_TRUE(filter->consume(50, false));
}

TEST(SyntheticKeyEvents, EveryLiveTapHearsEveryAnnouncement) {
  SyntheticKeyEvents events;
  auto first = events.subscribe();
  auto second = events.subscribe();
  events.announce(100, true);
  EXPECT_TRUE(first->consume(100, true));
  EXPECT_TRUE(second->consume(100, true));
  second.reset();
  events.announce(101, true);  // a released filter is simply gone
  EXPECT_TRUE(first->consume(101, true));
}

}  // namespace
}  // namespace platform
