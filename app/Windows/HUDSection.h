#pragma once
// The preferences' "HUD" section without its drawing: the indicator picker
// (built-in designs, imported indicators, the live transcript, a divider and
// "Import your own…"), its caption, the remove button of the selected
// imported indicator, the size, text-size, glow, placement and corner rows,
// and the import of a folder of PNG frames or a GIF.
//
// The import itself (copying and checking up to 50 MB of frames) runs on a
// worker; the form is disabled meanwhile (importing()), and the settings
// change on the main loop when it returns. Main thread only.

#include "app/Core/CustomIndicator.h"
#include "app/Core/HUDCorner.h"
#include "app/Core/HUDPlacement.h"
#include "app/Core/HUDSize.h"
#include "app/Core/TranscriptTextSize.h"
#include "app/Engines/WorkQueue.h"
#include "app/Windows/IndicatorSelection.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Published.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class CustomIndicatorStore;
class FileChooser;
class PreferencesCoordinator;

class HUDSection {
public:
  static constexpr const char* header = "HUD";
  static constexpr const char* indicatorLabel = "Indicator";
  static constexpr const char* liveTranscriptTitle = "Live transcript";
  static constexpr const char* importTitle = "Import your own…";
  static constexpr const char* builtinCaption =
      "Import your own PNG frames or an animated GIF from the bottom of this list.";
  static constexpr const char* customCaption = "Your own imported design.";
  static constexpr const char* liveCaption =
      "A floating panel previews what's heard as you speak, with a live word count and a correction pulse. Text "
      "still lands in the document all at once, after you stop talking.";
  static constexpr const char* textSizeLabel = "Text size";
  static constexpr const char* glowTitle = "Soft glow on transcript text";
  static constexpr const char* sizeLabel = "Size";
  static constexpr const char* placementLabel = "Placement";
  static constexpr const char* cornerLabel = "Corner";
  static constexpr const char* chooserPrompt = "Import";
  static constexpr const char* chooserMessage = "Choose a folder of PNG frames or a single animated GIF.";
  static constexpr const char* alertTitle = "Couldn't import that indicator";
  static constexpr const char* alertButton = "OK";

  // One entry of the indicator picker; the divider has no selection.
  struct Entry {
    std::string title;
    std::optional<IndicatorSelection> selection;  // nothing: the divider
    bool operator==(const Entry&) const = default;
  };

  HUDSection(AppSettings& settings, PreferencesCoordinator& coordinator, CustomIndicatorStore& store,
             FileChooser& chooser, platform::MainLoop& loop, WorkQueue worker);
  ~HUDSection();

  std::vector<Entry> indicatorEntries() const;
  IndicatorSelection currentIndicatorSelection() const;
  void selectIndicator(const IndicatorSelection& selection);
  std::string caption() const;

  // The selected imported indicator, when it is listed: the remove button's
  // subject and its title "Remove “name”".
  std::optional<CustomIndicator> removableIndicator() const;
  std::optional<std::string> removeTitle() const;
  void deleteCustomIndicator(const CustomIndicator& indicator);

  // What rows 4a to 6 show.
  struct Values {
    TranscriptTextSize textSize = TranscriptTextSize::standard;
    bool glow = false;
    HUDSize size = HUDSize::standard;
    HUDPlacement placement = HUDPlacement::bottomCenter;
    HUDCorner corner = HUDCorner::bottomRight;
    bool operator==(const Values&) const = default;
  };
  Values values() const;

  // Rows 4a and 4b (live transcript) replace row 4c (indicator).
  bool showsTranscriptRows() const;
  bool showsCornerRow() const;
  void setTranscriptTextSize(TranscriptTextSize size);
  void setTranscriptGlow(bool on);
  void setHUDSize(HUDSize size);
  void setPlacement(HUDPlacement placement);
  void setCorner(HUDCorner corner);

  // Runs the chooser and, for a folder or a ".gif" file, the store's import
  // on the worker.
  void importCustomIndicator();
  bool importing() const { return importing_; }
  // The import alert's message, until dismissed.
  std::optional<std::string> importErrorMessage() const { return importError_; }
  void dismissImportError();

  // Sent when the view state above (importing, the alert's message) changes.
  platform::ChangeNotifier changed;

private:
  void finishImport(const std::optional<CustomIndicator>& indicator, const std::optional<std::string>& error);

  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
  CustomIndicatorStore& store_;
  FileChooser& chooser_;
  platform::MainLoop& loop_;
  WorkQueue worker_;
  bool importing_ = false;
  std::optional<std::string> importError_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolvane
