#pragma once
// The value of the HUD section's indicator picker: a built-in design, an
// imported indicator, the live transcript, or the entry that starts an
// import (never a stored state).

#include "app/Core/IndicatorKind.h"
#include "platform/core/UUID.h"

#include <variant>

namespace tolvane {

struct IndicatorSelection {
  struct LiveTranscript {
    bool operator==(const LiveTranscript&) const = default;
  };
  struct ImportAction {
    bool operator==(const ImportAction&) const = default;
  };
  std::variant<IndicatorKind, platform::UUID, LiveTranscript, ImportAction> value;

  static IndicatorSelection builtin(IndicatorKind kind) { return {kind}; }
  static IndicatorSelection custom(const platform::UUID& id) { return {id}; }
  static IndicatorSelection liveTranscript() { return {LiveTranscript{}}; }
  static IndicatorSelection importAction() { return {ImportAction{}}; }

  bool isBuiltin() const { return std::holds_alternative<IndicatorKind>(value); }
  bool isCustom() const { return std::holds_alternative<platform::UUID>(value); }
  bool isLiveTranscript() const { return std::holds_alternative<LiveTranscript>(value); }
  bool isImportAction() const { return std::holds_alternative<ImportAction>(value); }

  bool operator==(const IndicatorSelection&) const = default;
};

}  // namespace tolvane
