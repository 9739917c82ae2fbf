/*
 * Holds the HUD preference section's logic over AppSettings. Each setter writes its setting and
 * saves at once, and the coordinator is told when the display mode may have changed. Import runs
 * in stages: the chooser on the main thread, the store's copy on the worker, then finishImport on
 * the main loop, which updates the settings. `importing_` and `importError_` are view state
 * announced through `changed`. A weak copy of `alive_` lets a result that arrives after this
 * section is destroyed be dropped.
 */
#include "app/Windows/HUDSection.h"

#include "app/Core/AppSettings.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "app/Windows/FileChooser.h"
#include "app/Windows/PreferencesCoordinator.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tolvane {

HUDSection::HUDSection(AppSettings& settings, PreferencesCoordinator& coordinator, CustomIndicatorStore& store,
                       FileChooser& chooser, platform::MainLoop& loop, WorkQueue worker)
    : settings_(settings),
      coordinator_(coordinator),
      store_(store),
      chooser_(chooser),
      loop_(loop),
      worker_(orDetachedThreads(std::move(worker))) {}

HUDSection::~HUDSection() = default;

// The order is fixed: built-ins in `allCases` order, then imports in settings order, the live
// transcript, the divider (empty title, no selection), and the import action last. Two built-ins
// and one import give six entries.
std::vector<HUDSection::Entry> HUDSection::indicatorEntries() const {
  std::vector<Entry> entries;
  for (const IndicatorKind kind : allCases<IndicatorKind>()) {
    entries.push_back({displayName(kind), IndicatorSelection::builtin(kind)});
  }
  for (const CustomIndicator& indicator : settings_.customIndicators.get()) {
    entries.push_back({indicator.displayName, IndicatorSelection::custom(indicator.id)});
  }
  entries.push_back({liveTranscriptTitle, IndicatorSelection::liveTranscript()});
  entries.push_back({"", std::nullopt});
  entries.push_back({importTitle, IndicatorSelection::importAction()});
  return entries;
}

IndicatorSelection HUDSection::currentIndicatorSelection() const {
  // The live transcript wins over any indicator. An active custom ID the store cannot resolve
  // falls back to the built-in kind, so a missing import is never shown as selected.
  if (settings_.hudDisplayMode.get() == HUDDisplayMode::liveTranscript) return IndicatorSelection::liveTranscript();
  const std::optional<platform::UUID>& active = settings_.activeCustomIndicatorID.get();
  if (!active) return IndicatorSelection::builtin(settings_.indicatorKind.get());
  if (!store_.resolvedActiveIndicator(active, settings_.customIndicators.get())) {
    return IndicatorSelection::builtin(settings_.indicatorKind.get());
  }
  return IndicatorSelection::custom(*active);
}

void HUDSection::selectIndicator(const IndicatorSelection& selection) {
  // The import action changes no settings and saves nothing here; finishImport does that if the
  // import succeeds.
  if (selection.isImportAction()) {
    importCustomIndicator();
    return;
  }
  // Choosing the live transcript leaves `indicatorKind` and the active custom ID as they were, so
  // switching back to indicators restores the previous pick.
  if (selection.isLiveTranscript()) {
    settings_.hudDisplayMode = HUDDisplayMode::liveTranscript;
  } else if (selection.isBuiltin()) {
    settings_.hudDisplayMode = HUDDisplayMode::indicator;
    settings_.indicatorKind = std::get<IndicatorKind>(selection.value);
    // Cleared so that currentIndicatorSelection reports the built-in instead of a lingering
    // import.
    settings_.activeCustomIndicatorID = std::nullopt;
  } else {
    settings_.hudDisplayMode = HUDDisplayMode::indicator;
    settings_.activeCustomIndicatorID = std::get<platform::UUID>(selection.value);
  }
  settings_.save();
  // The coordinator is told after every non-import choice, even when the mode itself did not
  // change.
  coordinator_.hudDisplayModeChanged();
}

std::string HUDSection::caption() const {
  const IndicatorSelection current = currentIndicatorSelection();
  if (current.isCustom()) return customCaption;
  if (current.isLiveTranscript()) return liveCaption;
  return builtinCaption;
}

std::optional<CustomIndicator> HUDSection::removableIndicator() const {
  const IndicatorSelection current = currentIndicatorSelection();
  if (!current.isCustom()) return std::nullopt;
  const platform::UUID& id = std::get<platform::UUID>(current.value);
  // Found by ID in the settings list; an ID not in the list gives no remove button.
  for (const CustomIndicator& indicator : settings_.customIndicators.get()) {
    if (indicator.id == id) return indicator;
  }
  return std::nullopt;
}

std::optional<std::string> HUDSection::removeTitle() const {
  if (auto indicator = removableIndicator()) return "Remove “" + indicator->displayName + "”";
  return std::nullopt;
}

// The store deletes first, then the entry is removed by ID, and the active ID is cleared if it
// pointed at this import. The display mode is kept, so the built-in kind takes over.
void HUDSection::deleteCustomIndicator(const CustomIndicator& indicator) {
  store_.deleteIndicator(indicator);
  std::vector<CustomIndicator> list = settings_.customIndicators.get();
  std::erase_if(list, [&](const CustomIndicator& entry) { return entry.id == indicator.id; });
  settings_.customIndicators = list;
  if (settings_.activeCustomIndicatorID.get() == indicator.id) settings_.activeCustomIndicatorID = std::nullopt;
  settings_.save();
}

HUDSection::Values HUDSection::values() const {
  return {settings_.transcriptTextSize.get(), settings_.transcriptGlow.get(), settings_.hudSize.get(),
          settings_.hudPlacement.get(), settings_.hudCorner.get()};
}

bool HUDSection::showsTranscriptRows() const {
  return settings_.hudDisplayMode.get() == HUDDisplayMode::liveTranscript;
}

bool HUDSection::showsCornerRow() const { return settings_.hudPlacement.get() == HUDPlacement::corner; }

// Each setter saves at once; `changed` is not sent, because it covers only the import state.
void HUDSection::setTranscriptTextSize(TranscriptTextSize size) {
  settings_.transcriptTextSize = size;
  settings_.save();
}

void HUDSection::setTranscriptGlow(bool on) {
  settings_.transcriptGlow = on;
  settings_.save();
}

void HUDSection::setHUDSize(HUDSize size) {
  settings_.hudSize = size;
  settings_.save();
}

void HUDSection::setPlacement(HUDPlacement placement) {
  settings_.hudPlacement = placement;
  settings_.save();
}

void HUDSection::setCorner(HUDCorner corner) {
  settings_.hudCorner = corner;
  settings_.save();
}

void HUDSection::importCustomIndicator() {
  // A second import while one is running is ignored, and the chooser is not shown.
  if (importing_) return;
  const std::optional<std::filesystem::path> chosen = chooser_.chooseIndicator();
  // A cancelled or empty choice ends quietly, with no alert.
  if (!chosen || chosen->empty()) return;

  std::error_code error;
  // The error_code overloads report a filesystem failure as "not there" rather than throwing.
  const bool exists = std::filesystem::exists(*chosen, error);
  const bool isFolder = exists && std::filesystem::is_directory(*chosen, error);
  // The extension is lowercased, so "Anim.GIF" passes. Anything that is neither a folder nor a
  // ".gif" is refused before the worker runs.
  std::string extension = chosen->extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!exists || (!isFolder && extension != ".gif")) {
    importError_ = CustomIndicatorImportError::emptySelection().what();
    changed.send();
    return;
  }

  // Set and announced before the worker starts, so the form disables straight away.
  importing_ = true;
  changed.send();
  // References are copied into locals so the worker closure calls the store directly. `this` is
  // used only in the posted closure, after the alive check on the main loop.
  std::weak_ptr<bool> alive = alive_;
  CustomIndicatorStore& store = store_;
  platform::MainLoop& loop = loop_;
  worker_([this, alive, &store, &loop, path = *chosen, isFolder] {
    std::optional<CustomIndicator> made;
    std::optional<std::string> failure;
    try {
      // An exception from either import becomes the failure text.
      made = isFolder ? store.importFolder(path) : store.importGIF(path);
    } catch (const std::exception& caught) {
      failure = caught.what();
    }
    loop.post([this, alive, made, failure] {
      // `alive_` dies with this section, so an expired weak pointer means `this` is gone; the
      // check runs on the main loop.
      if (alive.expired()) return;
      finishImport(made, failure);
    });
  });
}

void HUDSection::finishImport(const std::optional<CustomIndicator>& indicator,
                              const std::optional<std::string>& error) {
  importing_ = false;
  if (error || !indicator) {
    // The exception's text wins; with neither an error nor an indicator, the empty-selection
    // message is shown.
    importError_ = error.value_or(CustomIndicatorImportError::emptySelection().what());
    changed.send();
    return;
  }
  // The new import is appended and made active, and the mode is forced to indicator.
  std::vector<CustomIndicator> list = settings_.customIndicators.get();
  list.push_back(*indicator);
  settings_.customIndicators = list;
  settings_.activeCustomIndicatorID = indicator->id;
  const bool wasIndicator = settings_.hudDisplayMode.get() == HUDDisplayMode::indicator;
  settings_.hudDisplayMode = HUDDisplayMode::indicator;
  settings_.save();
  // Unlike selectIndicator, the coordinator is told only when the mode actually flipped.
  if (!wasIndicator) coordinator_.hudDisplayModeChanged();
  changed.send();
}

// Clears the alert message and announces it, so the view can take the alert down.
void HUDSection::dismissImportError() {
  importError_.reset();
  changed.send();
}

}  // namespace tolvane
