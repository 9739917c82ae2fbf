/*
 * Keeps one row of names and notes per model in a table indexed by the enum's numeric value, so
 * each accessor reads the row that entry() picks. fromRawValue tries allCases in declaration order
 * and returns the first exact match. whisperFile reuses the raw value as the file name, but only
 * for rows flagged as Whisper. allCases and selectableTiers are two orders over the same five
 * models.
 */
#include "app/Models/TranscriptionModel.h"

namespace tolvane {

namespace {

// One model's row; hasWhisperFile decides whether whisperFile returns the raw value or nothing.
struct Entry {
  std::string_view rawValue;
  bool hasWhisperFile;
  std::string_view displayName;
  std::string_view setupName;
  std::string_view languageCoverage;
  std::string_view pickerNote;
};

// Shared as the language coverage of the three English-only Whisper rows, Base, Small and Medium.
constexpr std::string_view englishOnly = "English only";

// Indexed by TranscriptionModel::Case.
constexpr std::array<Entry, 5> entries{{
    {"parakeet-tdt-0.6b-v3", false, "Parakeet — fastest, most accurate (recommended)", "Parakeet TDT v3",
     "English, French, German, Spanish, Italian, Portuguese, Dutch, Polish, Russian and 16 more European languages",
     "Runs on this computer's processor, and is more accurate on everyday speech than Large v3 Turbo. Detects "
     "English plus 24 other European languages automatically, whatever the Language setting below says. It has no "
     "Chinese, Japanese, Korean, Arabic or Hindi, and rather than refusing them it writes them out phonetically in "
     "Latin letters — use Large v3 Turbo for those. Does not use your dictionary terms."},
    {"ggml-base.en.bin", true, "Whisper Base — small, lower accuracy", "whisper.cpp Base English", englishOnly,
     "English only. Fast, but misses proper nouns and technical words."},
    {"ggml-small.en.bin", true, "Whisper Small — balanced", "whisper.cpp Small English", englishOnly,
     "English only. The best whisper tier for dictation: about 3× faster than Large v3 Turbo at close to the same "
     "accuracy."},
    {"ggml-medium.en.bin", true, "Whisper Medium — high accuracy", "whisper.cpp Medium English", englishOnly,
     "English only. High accuracy, noticeably slower than Small."},
    {"ggml-large-v3-turbo.bin", true, "Whisper Large v3 Turbo — every language, slowest",
     "whisper.cpp Large v3 Turbo", "Every language, including Chinese, Japanese, Korean, Arabic and Hindi",
     "The only choice that covers Chinese, Japanese, Korean and every other whisper language. The slowest option, "
     "because it runs a full large encoder for every utterance."},
}};

// Casts the Case to an array index, so the rows must stay in the enum's order: parakeetV3 is 0 and
// picks the Parakeet row, and largeV3Turbo is 4 and picks the last. A new case needs a row at the
// same position and a larger array.
const Entry& entry(TranscriptionModel model) { return entries[static_cast<std::size_t>(model.value())]; }

}  // namespace

std::optional<TranscriptionModel> TranscriptionModel::fromRawValue(std::string_view raw) {
  for (TranscriptionModel model : allCases()) {
    if (model.rawValue() == raw) return model;
  }
  return std::nullopt;
}

std::string_view TranscriptionModel::rawValue() const { return entry(*this).rawValue; }

std::optional<std::string_view> TranscriptionModel::whisperFile() const {
  // Parakeet's row has no Whisper file, so it yields nothing; baseEN yields "ggml-base.en.bin".
  if (!entry(*this).hasWhisperFile) return std::nullopt;
  return rawValue();
}

std::string_view TranscriptionModel::displayName() const { return entry(*this).displayName; }
std::string_view TranscriptionModel::setupName() const { return entry(*this).setupName; }
std::string_view TranscriptionModel::languageCoverage() const { return entry(*this).languageCoverage; }
std::string_view TranscriptionModel::pickerNote() const { return entry(*this).pickerNote; }

const std::array<TranscriptionModel, 5>& TranscriptionModel::allCases() {
  // Also the order fromRawValue searches; the five raw values are distinct, so the order never
  // changes its result.
  static const std::array<TranscriptionModel, 5> cases{parakeetV3, baseEN, smallEN, mediumEN, largeV3Turbo};
  return cases;
}

const std::array<TranscriptionModel, 5>& TranscriptionModel::selectableTiers() {
  // Offered as Parakeet, Small, Medium, Large v3 Turbo, with Base last.
  static const std::array<TranscriptionModel, 5> tiers{parakeetV3, smallEN, mediumEN, largeV3Turbo, baseEN};
  return tiers;
}

}  // namespace tolvane
