/*
 * Tests of a value holder that hands each assignment to its subscribers before storing it. A new
 * subscriber first gets the current value, and an owning ChangeNotifier hears of a change before
 * the field's subscribers do. Subscriptions end when destroyed or cancelled, even from inside a
 * delivery or after the field itself is gone.
 */
#include "platform/core/Published.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PublishedTest, DeliversCurrentValueThenEveryAssignmentBeforeItIsStored) {
  Published<int> field(1);
  std::vector<std::pair<int, int>> seen;  // (delivered, read back during delivery)
  auto subscription = field.subscribe([&](const int& value) { seen.emplace_back(value, field.get()); });
  field = 2;
  field = 2;  // a repeated value is announced too
  field.set(5);

  // Each pair is the delivered value and the stored one at that moment; the stored value lags by
  // one because delivery comes before the store.
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {2, 2}, {5, 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(field.get(), 5);
}

TEST(PublishedTest, OwnerIsNotifiedFirstWhileTheOldValueIsStillStored) {
  ChangeNotifier owner;
  Published<std::string> name("old", &owner);
  std::vector<std::string> events;
  auto ownerSubscription = owner.subscribe([&] { events.push_back("owner sees " + name.get()); });
  auto fieldSubscription = name.subscribe([&](const std::string& value) { events.push_back("field gets " + value); });
  // Subscribing already delivered "old" to the field's handler; it is cleared so only the
  // assignment's events are compared.
  events.clear();

  name = "new";

  const std::vector<std::string> expected = {"owner sees old", "field gets new"};
  EXPECT_EQ(events, expected);
}

TEST(PublishedTest, SubscriptionEndsDeliveryWhenDestroyedOrCancelled) {
  Published<int> field(0);
  int calls = 0;
  {
    auto subscription = field.subscribe([&](const int&) { ++calls; });
    field = 1;
  }
  field = 2;
  EXPECT_EQ(calls, 2);  // the current value and one assignment
  EXPECT_EQ(field.subscriberCount(), 0u);

  auto cancelled = field.subscribe([&](const int&) { ++calls; });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.active());
  field = 3;
  EXPECT_EQ(calls, 3);
}

TEST(PublishedTest, HandlersMayCancelThemselvesAndOthersDuringDelivery) {
  Published<int> field(0);
  std::vector<std::string> calls;
  Subscription second;
  Subscription first = field.subscribe([&](const int& value) {
    calls.push_back("first " + std::to_string(value));
    if (value == 1) {
      first.cancel();
      second.cancel();  // not called later in this same delivery
    }
  });
  second = field.subscribe([&](const int& value) { calls.push_back("second " + std::to_string(value)); });
  Subscription late;
  auto adder = field.subscribe([&](const int& value) {
    if (value == 1 && !late.active())
      late = field.subscribe([&](const int& v) { calls.push_back("late " + std::to_string(v)); });
  });
  calls.clear();

  // At 1, first cancels itself and second, and adder subscribes late, which at once gets 0, the
  // value still stored; at 2, late is the only recording handler left.
  field = 1;
  field = 2;

  // A subscriber added during a delivery is handed the value still stored.
  const std::vector<std::string> expected = {"first 1", "late 0", "late 2"};
  EXPECT_EQ(calls, expected);
}

TEST(PublishedTest, SubscriptionOutlivingTheFieldIsHarmless) {
  Subscription subscription;
  {
    auto field = std::make_unique<Published<int>>(0);
    subscription = field->subscribe([](const int&) {});
  }
  EXPECT_TRUE(subscription.active());
  subscription.cancel();  // must not touch the destroyed field
  EXPECT_FALSE(subscription.active());
}

TEST(PublishedTest, NestedAssignmentFromAHandlerIsOverwrittenByTheOuterOne) {
  Published<int> field(0);
  std::vector<int> seen;
  auto subscription = field.subscribe([&](const int& value) {
    seen.push_back(value);
    // The nested assignment of 10 is delivered and stored inside the outer delivery; the outer
    // store of 1 then overwrites it.
    if (value == 1) field = 10;
  });
  seen.clear();
  field = 1;
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
  EXPECT_EQ(field.get(), 1);
}

}  // namespace
}  // namespace platform
