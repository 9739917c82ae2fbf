#pragma once
// Turns raw input peaks into a steady 0…1 meter: a running noise floor that
// drops quickly to a quieter room and creeps up under speech, a running
// speech ceiling that rises quickly and decays slowly, and a window between
// them at least 14 dB wide. The meter rises at once and falls smoothly. The
// floor and ceiling persist across dictations.

namespace tolvane {

class HUDLevelMeter {
public:
  // The new meter value for `level` (linear, peak ÷ 32767) after `previous`.
  // Zero, negative and NaN levels count as silence (−100 dB).
  double next(double level, double previous);

  double noiseFloorDB() const { return noiseFloorDB_; }
  double speechCeilDB() const { return speechCeilDB_; }

private:
  double noiseFloorDB_ = -50;
  double speechCeilDB_ = -24;
};

}  // namespace tolvane
