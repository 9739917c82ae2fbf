/*
 * Maps each trigger edge to an action while moving between idle, held and hands-free. Only a
 * toggle during hands-free goes back to idle.
 */
#include "app/Core/TriggerStateMachine.h"

namespace tolvane {

TriggerAction TriggerStateMachine::handle(TriggerEvent event) {
  switch (event) {
    case TriggerEvent::holdDown:
      // A holdDown while already capturing, hands-free included, changes nothing.
      if (isCapturing) return TriggerAction::nothing;
      isCapturing = true;
      return TriggerAction::begin;
    case TriggerEvent::holdUp:
      // A holdUp while idle or hands-free is ignored.
      if (!isCapturing || isLocked) return TriggerAction::nothing;
      isCapturing = false;
      return TriggerAction::end;
    case TriggerEvent::toggleFire:
      if (!isCapturing) {
        isCapturing = true;
        isLocked = true;
        return TriggerAction::begin;
      }
      if (!isLocked) {
        isLocked = true;  // the running hold becomes hands-free
        return TriggerAction::nothing;
      }
      reset();
      return TriggerAction::end;
  }
  return TriggerAction::nothing;
}

}  // namespace tolvane
