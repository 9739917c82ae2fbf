#pragma once
// The throw animation: the recognized text flies from the display to the
// window it will be typed into, and the typing waits for it to land.
// Main thread only; no operation fails.

namespace tolvane {

class ThrowController {
public:
  virtual ~ThrowController() = default;

  // Starts a flight toward the target window; false when throwing is off in
  // the settings or no target window can be found.
  virtual bool launch() = 0;
  // Seconds until the text should be typed so that it lands with the
  // animation; 0 without a flight, with reduced motion or an unknown launch.
  virtual double armImpact() = 0;
  // Lands the flight under way, if any.
  virtual void impact() = 0;
  // Pulls back a flight that has not landed, if any.
  virtual void recall() = 0;
};

}  // namespace tolvane
