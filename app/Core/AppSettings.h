#pragma once
// The user's whole configuration: one observable record of 23 fields, kept
// across launches as one JSON document under the user-defaults key
// "TolvaneVoice.Settings.v1". One record exists per process; the coordinator
// loads it at launch and shares it with the overlays and windows.
//
// Nothing saves itself except the four list operations: whoever assigns a
// field calls save(), which writes the whole record. Loading never writes the
// stored document. A stored document that cannot be read whole (or whose
// value under some key had to be dropped) is copied beside the user-defaults
// file, timestamped, before the record falls back, so the next save cannot
// make the loss permanent.
//
// Main thread only.

#include "app/Core/CustomIndicator.h"
#include "app/Core/HUDCorner.h"
#include "app/Core/HUDDisplayMode.h"
#include "app/Core/HUDPlacement.h"
#include "app/Core/HUDSize.h"
#include "app/Core/HotkeyBinding.h"
#include "app/Core/IndicatorKind.h"
#include "platform/core/Published.h"
#include "app/Core/TranscriptTextSize.h"
#include "platform/core/UUID.h"
#include "app/Models/TranscriptionLanguage.h"
#include "app/Models/TranscriptionModel.h"
#include "app/Models/UnsupportedLanguage.h"
#include "app/Refinement/CleanupTargets.h"
#include "app/Refinement/VoiceMacro.h"
#include "platform/audio/AudioInput.h"
#include "platform/defaults/UserDefaults.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings {
public:
  static constexpr const char* defaultsKey = "TolvaneVoice.Settings.v1";
  // Copies of unreadable documents are named this prefix, the local time
  // "yyyyMMdd-HHmmss" and ".json".
  static constexpr const char* backupPrefix = "TolvaneVoice.Settings.v1.undecodable-";

  // The 23 values, in the record's order, each at its fresh default.
  struct Values {
    TranscriptionModel model = TranscriptionModel::parakeetV3;
    bool parakeetMigrationDone = true;
    bool languageNoticeShown = false;
    std::optional<std::string> inputDeviceUID;
    bool useGPU = true;
    bool cleanupEnabled = false;
    CleanupTargets cleanupTargets;
    std::vector<std::string> dictionary;
    std::vector<VoiceMacro> voiceMacros;
    IndicatorKind indicatorKind = IndicatorKind::whiteWave;
    std::vector<CustomIndicator> customIndicators;
    std::optional<platform::UUID> activeCustomIndicatorID;
    HUDSize hudSize = HUDSize::standard;
    HUDDisplayMode hudDisplayMode = HUDDisplayMode::liveTranscript;
    bool transcriptGlow = true;
    TranscriptTextSize transcriptTextSize = TranscriptTextSize::extraLarge;
    HUDPlacement hudPlacement = HUDPlacement::bottomCenter;
    HUDCorner hudCorner = HUDCorner::bottomRight;
    bool throwAnimation = true;
    bool autoMuteSystemAudio = false;
    TranscriptionLanguage transcriptionLanguage = TranscriptionLanguage::english;
    HotkeyBinding holdHotkey = HotkeyBinding::defaultBinding();
    HotkeyBinding toggleHotkey = HotkeyBinding::defaultToggle();

    bool operator==(const Values&) const = default;
  };

  // What the record stands on. `defaults` and `audioInput` must outlive it.
  struct Services {
    platform::UserDefaults& defaults;
    // Lists the input devices; none lists nothing.
    platform::AudioInput* audioInput = nullptr;
    // The user's preferred languages, most preferred first.
    std::function<std::vector<std::string>()> preferredLanguages;
    // Where copies of unreadable documents go: beside the user-defaults file.
    std::filesystem::path backupFolder;
    // Wall-clock time for naming those copies.
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };

    // The process's user defaults folder, environment and the given input.
    static Services standard(platform::UserDefaults& defaults, platform::AudioInput* audioInput);
  };

  // A record of fresh defaults.
  explicit AppSettings(Services services);
  // Stores `values` unchanged, except a model that cannot be selected, which
  // becomes parakeetV3.
  AppSettings(Services services, Values values);
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  // The stored record, or fresh defaults when nothing usable is stored.
  static std::shared_ptr<AppSettings> load(Services services);

  // Writes the whole record. Never throws: a record that cannot be encoded or
  // a store that cannot be written leaves the stored document as it was and
  // is logged.
  void save();

  // Fires before any field changes, ahead of the field's own subscribers.
  platform::ChangeNotifier objectWillChange;

  platform::Published<TranscriptionModel> model{TranscriptionModel::parakeetV3, &objectWillChange};
  platform::Published<bool> parakeetMigrationDone{true, &objectWillChange};
  platform::Published<bool> languageNoticeShown{false, &objectWillChange};
  platform::Published<std::optional<std::string>> inputDeviceUID{std::nullopt, &objectWillChange};
  platform::Published<bool> useGPU{true, &objectWillChange};
  platform::Published<IndicatorKind> indicatorKind{IndicatorKind::whiteWave, &objectWillChange};
  platform::Published<std::vector<CustomIndicator>> customIndicators{{}, &objectWillChange};
  platform::Published<std::optional<platform::UUID>> activeCustomIndicatorID{std::nullopt, &objectWillChange};
  platform::Published<HUDSize> hudSize{HUDSize::standard, &objectWillChange};
  platform::Published<HUDDisplayMode> hudDisplayMode{HUDDisplayMode::liveTranscript, &objectWillChange};
  platform::Published<bool> transcriptGlow{true, &objectWillChange};
  platform::Published<TranscriptTextSize> transcriptTextSize{TranscriptTextSize::extraLarge, &objectWillChange};
  platform::Published<HUDPlacement> hudPlacement{HUDPlacement::bottomCenter, &objectWillChange};
  platform::Published<HUDCorner> hudCorner{HUDCorner::bottomRight, &objectWillChange};
  platform::Published<bool> throwAnimation{true, &objectWillChange};
  platform::Published<bool> autoMuteSystemAudio{false, &objectWillChange};
  platform::Published<HotkeyBinding> holdHotkey{HotkeyBinding::defaultBinding(), &objectWillChange};
  platform::Published<HotkeyBinding> toggleHotkey{HotkeyBinding::defaultToggle(), &objectWillChange};
  platform::Published<bool> cleanupEnabled{false, &objectWillChange};
  platform::Published<CleanupTargets> cleanupTargets{{}, &objectWillChange};
  platform::Published<std::vector<std::string>> dictionary{{}, &objectWillChange};
  platform::Published<std::vector<VoiceMacro>> voiceMacros{{}, &objectWillChange};
  platform::Published<TranscriptionLanguage> transcriptionLanguage{TranscriptionLanguage::english, &objectWillChange};

  // A snapshot of the 23 fields.
  Values values() const;

  // Adds a vocabulary term, trimmed, unless it is blank or already listed in
  // any letter case; saves only when it added.
  void addDictionaryTerm(const std::string& term);
  // Removes the entries equal to any of `terms` (letter case included) and
  // saves, also when none matched; an empty list does nothing.
  void removeDictionaryTerms(const std::vector<std::string>& terms);
  // Appends a macro with a fresh identifier, both texts trimmed, unless either
  // is blank; saves when it added.
  void addVoiceMacro(const std::string& trigger, const std::string& expansion);
  // Removes the macros whose identifiers are among those given and saves, also
  // when none matched; an empty list does nothing.
  void removeVoiceMacros(const std::vector<VoiceMacro>& macros);

  // The language code handed to recognition: the chosen language's code for a
  // multilingual model, else "en".
  std::string language() const;
  TranscriptionModel activeModel() const { return model.get(); }
  // Where the active Whisper model's file belongs in the shared model store,
  // whether or not it was downloaded; nothing for Parakeet.
  std::optional<std::filesystem::path> modelURL() const;
  // True when the model is not Parakeet and the one-time switch has not been handled.
  bool wantsParakeetMigration() const;
  // The languages of the one-time notice, from the language choice and the
  // user's preferred languages.
  std::vector<UnsupportedLanguage> languagesToWarnAbout() const;

  // The input devices in the system's order, without an entry for the
  // default; empty when there is none or no input service.
  std::vector<platform::AudioInputDevice> availableInputDevices() const;

private:
  void assign(Values values);

  Services services_;
};

}  // namespace tolvane
