/*
 * Serves the Model section from AppSettings and the PreferencesCoordinator, reading both on every
 * call and caching nothing. Choices go back through the settings and are saved at once, and
 * selectModel may also start a download through the coordinator. The card follows the picker's
 * chosen model, while languageEnabled, languageNote, status and the download button read
 * settings_.activeModel().
 */
#include "app/Windows/ModelSection.h"

#include "app/Core/AppSettings.h"
#include "app/Windows/PreferencesCoordinator.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace tolvane {

ModelSection::ModelSection(AppSettings& settings, PreferencesCoordinator& coordinator)
    : settings_(settings), coordinator_(coordinator) {}

const std::array<TranscriptionModel, 5>& ModelSection::models() { return TranscriptionModel::selectableTiers(); }

TranscriptionModel ModelSection::model() const { return settings_.model.get(); }

void ModelSection::selectModel(TranscriptionModel model) {
  settings_.model = model;
  // The user has chosen: the one-time switch to Parakeet and its language
  // notice at start-up never come after this.
  settings_.parakeetMigrationDone = true;
  settings_.languageNoticeShown = true;
  // The settings are saved before any download call, so the choice is stored whether or not a
  // download starts.
  settings_.save();
  if (coordinator_.isInstalled(model)) return;
  // One speech-model download at a time: while one runs, the choice is only
  // stored, and the model is fetched when its own download is asked for.
  if (coordinator_.downloadProgress()) return;
  coordinator_.downloadModel(model);
}

namespace {

// "2.6 s": tenths of a second, never below a tenth.
std::string seconds(double value) {
  std::ostringstream text;
  // For example, 0.04 becomes "0.1 s" and 2.64 becomes "2.6 s".
  text << std::fixed << std::setprecision(1) << std::max(value, 0.1) << " s";
  return text.str();
}

}  // namespace

std::string ModelSection::speedLine(std::optional<RecognitionTimes::Median> own, std::optional<MeasuredSpeed> benchmark) {
  // A median of one is the last dictation itself, so it is worded that way: one run of 2.64 s
  // reads "About 2.6 s for your last dictation on this computer".
  if (own && own->count == 1) return "About " + seconds(own->seconds) + " for your last dictation on this computer";
  if (own) {
    return "About " + seconds(own->seconds) + " per dictation on this computer (the median of your last " +
           std::to_string(own->count) + ")";
  }
  if (benchmark) {
    std::ostringstream length;
    // The dictation length is written with the stream's default formatting, not the fixed single
    // decimal used for the seconds.
    length << benchmark->dictationSeconds;
    return "About " + seconds(benchmark->seconds) + " for a " + length.str() + " s dictation on " +
           std::string(measuredProcessor);
  }
  return "Not timed yet: its speed on this computer shows here after your first dictation with it";
}

ModelSection::Card ModelSection::card() const {
  const TranscriptionModel chosen = model();
  Card card;
  card.latency = speedLine(coordinator_.recognitionTime(chosen), measuredSpeed(chosen.rawValue()));
  card.coverage = std::string(chosen.languageCoverage());
  card.showsScriptWarning = chosen.isParakeet();
  const std::size_t terms = settings_.dictionary->size();
  if (chosen.isParakeet() && terms > 0) {
    // The plural s is added only when terms is not 1, so three terms give "Your 3 dictionary
    // terms".
    card.dictionaryNote = "Your " + std::to_string(terms) + " dictionary term" + (terms == 1 ? "" : "s") +
                          " do not reach this model — it has no way to be told them in advance. Whisper Small "
                          "keeps them and is still about twice as fast as Large v3 Turbo.";
  }
  return card;
}

const std::array<TranscriptionLanguage, 2>& ModelSection::languages() { return TranscriptionLanguage::allCases(); }

TranscriptionLanguage ModelSection::language() const { return settings_.transcriptionLanguage.get(); }

// The language picker is enabled only when the active model is multilingual.
bool ModelSection::languageEnabled() const { return settings_.activeModel().isMultilingual(); }

void ModelSection::selectLanguage(TranscriptionLanguage language) {
  settings_.transcriptionLanguage = language;
  settings_.save();
}

std::string ModelSection::languageNote() const {
  const TranscriptionModel active = settings_.activeModel();
  // The cases are checked most specific first: Parakeet, then multilingual with a fixed language,
  // then multilingual on auto-detect, and otherwise the English-only note.
  if (active.isParakeet()) {
    return "Parakeet works out the language on its own, so this setting barely matters to it — set to English, it "
           "still transcribes French or German correctly.";
  }
  if (active.isMultilingual() && language() != TranscriptionLanguage::autoDetect) {
    return "Choose Auto-detect if you dictate in a language other than English, or mix languages across "
           "dictations. English is slightly faster and more reliable on short dictations, where auto-detect has "
           "less audio to work from.";
  }
  if (active.isMultilingual()) {
    return "Detects the language once per dictation, from the start of what you say. Whisper decodes a whole "
           "utterance as one language, so separate dictations in different languages work well; one sentence "
           "mixing two follows whichever it locked onto.";
  }
  return "Whisper Base, Small and Medium are English-only checkpoints — no language setting can change what they "
         "hear. Pick Parakeet or Large v3 Turbo above for anything else.";
}

ModelSection::Status ModelSection::status() const {
  const TranscriptionModel active = settings_.activeModel();
  const std::string name(active.setupName());
  Status status;
  // Any running download takes precedence over the installed check, and its caption names the
  // active model.
  if (const std::optional<double> progress = coordinator_.downloadProgress()) {
    status.kind = Status::Kind::downloading;
    // A NaN or infinite progress shows as 0; other values are clamped, so 1.2 shows as full.
    status.progress = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
    // Floor, not rounding: 0.999 gives 99%, so 100% shows only at exactly 1.0.
    const int percent = static_cast<int>(std::floor(status.progress * 100));
    status.caption = "Downloading " + name + " (" + std::to_string(percent) + "%)";
    return status;
  }
  if (coordinator_.isInstalled(active)) {
    status.kind = Status::Kind::installed;
    status.caption = "✓ " + name + " installed.";
    return status;
  }
  status.kind = Status::Kind::missing;
  // With no download running and the model not on disk, the row offers the button and the
  // approximate size from the coordinator.
  status.caption = name + " not downloaded (~" + std::to_string(coordinator_.approxSizeMB(active)) + " MB)";
  status.button = "Download " + name;
  return status;
}

// This is offered only in the missing form of status, the only form that sets button.
void ModelSection::downloadActiveModel() { coordinator_.downloadModel(settings_.activeModel()); }

}  // namespace tolvane
