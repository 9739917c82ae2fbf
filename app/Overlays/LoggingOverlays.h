#pragma once
// Overlays that show nothing and write what they are asked to the system log
// (category "Overlays", debug level). They stand in until the drawn overlays
// exist, so the coordinator runs the same way with or without them; the
// throw never launches, so typing is never delayed.

#include "app/Overlays/ErrorToastController.h"
#include "app/Overlays/HUDController.h"
#include "app/Overlays/ThrowController.h"
#include "app/Overlays/TranscriptPanelController.h"

namespace tolvane {

class LoggingHUDController final : public HUDController {
public:
  void update(const EngineState& state) override;
  void setLevel(float level) override;
  void setSlow(bool slow) override;
};

class LoggingTranscriptPanelController final : public TranscriptPanelController {
public:
  void update(const EngineState& state) override;
  void setSlow(bool slow) override;
  // Logs the length of the text, never the text: it is what the user said.
  void setDraft(const std::string& text) override;
};

class LoggingErrorToastController final : public ErrorToastController {
public:
  void show(const std::string& message) override;
  void dismiss() override;
};

class LoggingThrowController final : public ThrowController {
public:
  bool launch() override;
  double armImpact() override { return 0; }
  void impact() override {}
  void recall() override {}
};

}  // namespace tolvane
