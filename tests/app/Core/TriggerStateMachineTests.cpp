#include "app/Core/TriggerStateMachine.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct Transition {
  TriggerStateMachine from;
  TriggerEvent event;
  TriggerStateMachine to;
  TriggerAction action;
};

constexpr TriggerStateMachine idle{false, false};
constexpr TriggerStateMachine held{true, false};
constexpr TriggerStateMachine handsFree{true, true};

TEST(TriggerStateMachine, EveryEventFromEveryState) {
  const Transition table[] = {
      {idle, TriggerEvent::holdDown, held, TriggerAction::begin},
      {idle, TriggerEvent::holdUp, idle, TriggerAction::nothing},
      {idle, TriggerEvent::toggleFire, handsFree, TriggerAction::begin},
      {held, TriggerEvent::holdDown, held, TriggerAction::nothing},
      {held, TriggerEvent::holdUp, idle, TriggerAction::end},
      {held, TriggerEvent::toggleFire, handsFree, TriggerAction::nothing},  // the hold is latched
      {handsFree, TriggerEvent::holdDown, handsFree, TriggerAction::nothing},
      {handsFree, TriggerEvent::holdUp, handsFree, TriggerAction::nothing},
      {handsFree, TriggerEvent::toggleFire, idle, TriggerAction::end},
  };
  for (const auto& row : table) {
    TriggerStateMachine machine = row.from;
    SCOPED_TRACE(testing::Message() << "from (" << row.from.isCapturing << ", " << row.from.isLocked << ") event "
                                    << static_cast<int>(row.event));
    EXPECT_EQ(machine.handle(row.event), row.action);
    EXPECT_EQ(machine, row.to);
  }
}

TEST(TriggerStateMachine, ResetReturnsToIdleFromHandsFree) {
  TriggerStateMachine machine;
  machine.handle(TriggerEvent::toggleFire);
  machine.reset();
  EXPECT_EQ(machine, idle);
  EXPECT_EQ(machine.handle(TriggerEvent::holdDown), TriggerAction::begin);
}

}  // namespace
}  // namespace tolvane
