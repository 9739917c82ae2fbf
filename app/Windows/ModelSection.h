#pragma once
// The preferences' "Model" section without its drawing: the speech-model
// picker, the card about the chosen model (speed, languages, the Parakeet
// warnings), the language picker and its note, and the status row (download
// progress, installed, or not downloaded with its button). Every value is
// read from the settings and the coordinator when asked, so it is current
// after any published change. Main thread only.

#include "app/Core/RecognitionTimes.h"
#include "app/Models/MeasuredSpeeds.h"
#include "app/Models/TranscriptionLanguage.h"
#include "app/Models/TranscriptionModel.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class PreferencesCoordinator;

class ModelSection {
public:
  static constexpr const char* header = "Model";
  static constexpr const char* modelLabel = "Speech model";
  static constexpr const char* languageLabel = "Language";
  static constexpr const char* scriptWarningTitle = "No Chinese, Japanese, Korean, Arabic or Hindi";
  static constexpr const char* scriptWarningText =
      "This model will not refuse those — it writes them out in Latin letters, which looks like a working "
      "transcript and is not one. Switch if you dictate in any of them.";
  static constexpr const char* useTurboTitle = "Use Whisper Large v3 Turbo instead";

  // The card under the picker, for the chosen model.
  struct Card {
    std::string latency;                       // the speed line: this computer's own times, else the benchmark's
    std::string coverage;                      // the model's language coverage
    bool showsScriptWarning = false;           // Parakeet only
    std::optional<std::string> dictionaryNote;  // Parakeet with a non-empty dictionary
    bool operator==(const Card&) const = default;
  };

  // The last row, for the active model: exactly one of three forms.
  struct Status {
    enum class Kind { downloading, installed, missing };
    Kind kind = Kind::missing;
    std::string caption;
    double progress = 0;              // downloading: the fraction 0…1
    std::optional<std::string> button;  // missing: "Download " + the model's setup name
    bool operator==(const Status&) const = default;
  };

  ModelSection(AppSettings& settings, PreferencesCoordinator& coordinator);

  // What a model's speed line says: the median of the user's own last
  // dictations here once there are some, else this build's benchmark
  // figure (MeasuredSpeeds.h), else that the model has not been timed yet.
  static std::string speedLine(std::optional<RecognitionTimes::Median> own, std::optional<MeasuredSpeed> benchmark);

  // The picker's entries in order, and the one chosen.
  static const std::array<TranscriptionModel, 5>& models();
  TranscriptionModel model() const;
  // The only writer of the model choice: stores it (and the one-time notices
  // as handled), saves, and starts its download when it is not on disk and
  // no other speech-model download runs.
  void selectModel(TranscriptionModel model);

  Card card() const;

  static const std::array<TranscriptionLanguage, 2>& languages();
  TranscriptionLanguage language() const;
  bool languageEnabled() const;
  void selectLanguage(TranscriptionLanguage language);
  std::string languageNote() const;

  Status status() const;
  // The status row's button: downloads the active model.
  void downloadActiveModel();

private:
  AppSettings& settings_;
  PreferencesCoordinator& coordinator_;
};

}  // namespace tolvane
