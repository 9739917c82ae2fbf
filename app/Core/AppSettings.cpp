/*
 * Loads, saves and edits the settings record. load() reads the stored bytes through
 * SettingsDocument, logs and copies the document aside when part of it was lost, then builds the
 * record from what survived or from fresh defaults. Every constructor funnels through assign(),
 * which moves each of the 23 values into its Published field, and values() gathers them back in
 * the same order, so a new field in Values needs a line in both. Each list edit copies the current
 * list, changes the copy, assigns it back in one step and then saves the whole record.
 */
#include "app/Core/AppSettings.h"

#include "app/Engines/ModelStore.h"

#include "app/Core/PreferredLanguages.h"
#include "app/Core/SettingsDocument.h"
#include "app/Models/ParakeetMigration.h"
#include "app/Refinement/UnicodeText.h"
#include "platform/core/Environment.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/SystemLog.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <set>

namespace tolvane {
namespace {

void log(platform::LogLevel level, const std::string& message) {
  platform::systemLog()->write(level, "TolvaneVoice", "settings", message);
}

// Full Unicode case folding, so "Straße" and "STRASSE" are one term.
std::string caseFolded(const std::string& text) {
  std::string folded;
  // ICU's foldCase with default options applies full folding, so the result can be longer than the
  // input: "Straße" and "STRASSE" both become "strasse".
  icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
  return folded;
}

// A model that is not among the selectable tiers is replaced by parakeetV3 rather than rejected,
// so a document naming a model that can no longer be selected still yields a usable record.
TranscriptionModel selectable(TranscriptionModel model) {
  const auto& tiers = TranscriptionModel::selectableTiers();
  return std::find(tiers.begin(), tiers.end(), model) != tiers.end() ? model : TranscriptionModel::parakeetV3;
}

}  // namespace

AppSettings::Services AppSettings::Services::standard(platform::UserDefaults& defaults,
                                                      platform::AudioInput* audioInput) {
  // The preferred languages are read again from the shared process environment each time the
  // closure runs, not once here; `now` keeps its system-clock default.
  return Services{defaults, audioInput,
                  [] { return tolvane::preferredLanguages(platform::ProcessEnvironment::shared()); },
                  platform::JsonFileUserDefaults::defaultFolder()};
}

// Fresh defaults also pass through the model check in the two-argument constructor.
AppSettings::AppSettings(Services services) : AppSettings(std::move(services), Values{}) {}

AppSettings::AppSettings(Services services, Values values) : services_(std::move(services)) {
  values.model = selectable(values.model);
  assign(std::move(values));
}

void AppSettings::assign(Values values) {
  // Each field is assigned through its Published wrapper, which is wired to objectWillChange.
  model = values.model;
  parakeetMigrationDone = values.parakeetMigrationDone;
  languageNoticeShown = values.languageNoticeShown;
  inputDeviceUID = std::move(values.inputDeviceUID);
  useGPU = values.useGPU;
  cleanupEnabled = values.cleanupEnabled;
  cleanupTargets = std::move(values.cleanupTargets);
  dictionary = std::move(values.dictionary);
  voiceMacros = std::move(values.voiceMacros);
  indicatorKind = values.indicatorKind;
  customIndicators = std::move(values.customIndicators);
  activeCustomIndicatorID = values.activeCustomIndicatorID;
  hudSize = values.hudSize;
  hudDisplayMode = values.hudDisplayMode;
  transcriptGlow = values.transcriptGlow;
  transcriptTextSize = values.transcriptTextSize;
  hudPlacement = values.hudPlacement;
  hudCorner = values.hudCorner;
  throwAnimation = values.throwAnimation;
  autoMuteSystemAudio = values.autoMuteSystemAudio;
  transcriptionLanguage = values.transcriptionLanguage;
  holdHotkey = std::move(values.holdHotkey);
  toggleHotkey = std::move(values.toggleHotkey);
}

AppSettings::Values AppSettings::values() const {
  return Values{model.get(),          parakeetMigrationDone.get(), languageNoticeShown.get(),
                inputDeviceUID.get(), useGPU.get(),                cleanupEnabled.get(),
                cleanupTargets.get(), dictionary.get(),            voiceMacros.get(),
                indicatorKind.get(),  customIndicators.get(),      activeCustomIndicatorID.get(),
                hudSize.get(),        hudDisplayMode.get(),        transcriptGlow.get(),
                transcriptTextSize.get(), hudPlacement.get(),      hudCorner.get(),
                throwAnimation.get(), autoMuteSystemAudio.get(),   transcriptionLanguage.get(),
                holdHotkey.get(),     toggleHotkey.get()};
}

std::shared_ptr<AppSettings> AppSettings::load(Services services) {
  const auto stored = services.defaults.data(defaultsKey);
  // No stored data at all yields fresh defaults with nothing logged and nothing copied.
  if (!stored) return std::make_shared<AppSettings>(std::move(services));

  SettingsDocument::Reading reading = SettingsDocument::read(*stored);
  // A non-empty `dropped` with values present means one value was lost; without values, the whole
  // document was unreadable. Either way, the original bytes are copied aside before anything can
  // save over them, and the message records the copy's path or why copying failed.
  if (!reading.dropped.empty()) {
    const auto kept = SettingsDocument::keepCopy(*stored, services.backupFolder, services.now());
    std::string message = "the stored settings document " +
                          std::string(reading.values ? "lost a value it held" : "could not be read") + " (" +
                          reading.dropped + ")";
    message += reading.values ? "; that value takes its default" : "; every setting takes its default";
    if (kept.copy)
      message += "; the document is kept as " + kept.copy->string();
    else
      message += "; the document could not be copied aside (" + kept.problem + ")";
    log(platform::LogLevel::error, message);
  }
  // An unreadable document leaves every field at its default; the stored bytes stay untouched
  // until the next save().
  if (!reading.values) return std::make_shared<AppSettings>(std::move(services));
  return std::make_shared<AppSettings>(std::move(services), std::move(*reading.values));
}

void AppSettings::save() {
  std::optional<platform::UserDefaults::Data> encoded;
  try {
    // Encoding and storing are tried separately so that the log tells which step failed; a failed
    // encode returns before the store is touched.
    encoded = SettingsDocument::write(values());
  } catch (const std::exception& failure) {
    log(platform::LogLevel::error, std::string("the settings could not be encoded; nothing was saved (") +
                                       failure.what() + ")");
    return;
  }
  try {
    services_.defaults.setData(defaultsKey, *encoded);
  } catch (const std::exception& failure) {
    log(platform::LogLevel::error, std::string("the settings could not be saved (") + failure.what() + ")");
  }
}

void AppSettings::addDictionaryTerm(const std::string& term) {
  std::string trimmed = unicode::trimmedWhitespace(term);
  if (trimmed.empty()) return;
  // Only the folded forms are compared; the trimmed input, not its folded form, is what gets
  // stored. Adding "STRASSE" while "Straße" is listed therefore changes nothing and does not save.
  const std::string folded = caseFolded(trimmed);
  const auto& terms = dictionary.get();
  if (std::any_of(terms.begin(), terms.end(), [&](const std::string& entry) { return caseFolded(entry) == folded; }))
    return;
  auto updated = terms;
  updated.push_back(std::move(trimmed));
  dictionary = std::move(updated);
  save();
}

void AppSettings::removeDictionaryTerms(const std::vector<std::string>& terms) {
  if (terms.empty()) return;
  // Matching here is exact, unlike the folded check when adding, so removing "straße" leaves
  // "Straße" in place; repeated entries in `terms` collapse in the set.
  const std::set<std::string> removed(terms.begin(), terms.end());
  auto updated = dictionary.get();
  std::erase_if(updated, [&](const std::string& entry) { return removed.contains(entry); });
  dictionary = std::move(updated);
  save();
}

void AppSettings::addVoiceMacro(const std::string& trigger, const std::string& expansion) {
  std::string trimmedTrigger = unicode::trimmedWhitespace(trigger);
  std::string trimmedExpansion = unicode::trimmedWhitespace(expansion);
  // Triggers are not checked for duplicates, so two macros with the same trigger can coexist.
  if (trimmedTrigger.empty() || trimmedExpansion.empty()) return;
  auto updated = voiceMacros.get();
  updated.emplace_back(std::move(trimmedTrigger), std::move(trimmedExpansion));
  voiceMacros = std::move(updated);
  save();
}

void AppSettings::removeVoiceMacros(const std::vector<VoiceMacro>& macros) {
  if (macros.empty()) return;
  std::set<std::string> ids;
  // Only identifiers are compared; the trigger and expansion of the given macros play no part.
  for (const VoiceMacro& macro : macros) ids.insert(macro.id);
  auto updated = voiceMacros.get();
  std::erase_if(updated, [&](const VoiceMacro& macro) { return ids.contains(macro.id); });
  voiceMacros = std::move(updated);
  save();
}

std::string AppSettings::language() const {
  // For example, a multilingual model with a chosen language returns that language's whisperCode,
  // while any other model returns "en" whatever language is stored.
  if (model->isMultilingual()) return std::string(transcriptionLanguage->whisperCode());
  return "en";
}

std::optional<std::filesystem::path> AppSettings::modelURL() const {
  return ModelStore::shared()->localURL(model.get());
}

bool AppSettings::wantsParakeetMigration() const {
  return ParakeetMigration::shouldMigrate(model.get(), parakeetMigrationDone.get());
}

std::vector<UnsupportedLanguage> AppSettings::languagesToWarnAbout() const {
  // Services without a language source yield an empty preference list instead of failing.
  const auto preferred = services_.preferredLanguages ? services_.preferredLanguages() : std::vector<std::string>{};
  return ParakeetMigration::languagesToWarnAbout(transcriptionLanguage.get(), preferred);
}

std::vector<platform::AudioInputDevice> AppSettings::availableInputDevices() const {
  // Without an input service the list is empty rather than an error.
  if (services_.audioInput == nullptr) return {};
  return services_.audioInput->devices();
}

}  // namespace tolvane
