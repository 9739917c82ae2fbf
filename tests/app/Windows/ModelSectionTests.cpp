#include "app/Windows/ModelSection.h"

#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

class ModelSectionTest : public testing::Test {
protected:
  ScriptedPreferencesCoordinator app;
  // Members are initialised in declaration order, so the section is built over a coordinator and
  // record that already exist.
  AppSettings& settings = app.record;
  ModelSection section{settings, app};
};

TEST_F(ModelSectionTest, PickerListsTheTiersInOrder) {
  std::vector<std::string> titles;
  // models() fixes the order, which is neither alphabetical nor by size.
  for (const TranscriptionModel model : ModelSection::models()) titles.emplace_back(model.displayName());
  EXPECT_EQ(titles, (std::vector<std::string>{"Parakeet — fastest, most accurate (recommended)",
                                              "Whisper Small — balanced", "Whisper Medium — high accuracy",
                                              "Whisper Large v3 Turbo — every language, slowest",
                                              "Whisper Base — small, lower accuracy"}));
}

TEST_F(ModelSectionTest, SelectingAnInstalledModelStoresAndSavesWithoutDownloading) {
  // Starting with the migration flag off shows that selecting a model also sets it, along with the
  // language notice flag.
  settings.parakeetMigrationDone = false;
  // With the file in the installed set, no download is requested and the log stays empty.
  app.installed.insert("ggml-small.en.bin");
  section.selectModel(TranscriptionModel::smallEN);
  EXPECT_TRUE(app.log.empty());
  const auto stored = app.reloaded();
  EXPECT_EQ(stored->model.get(), TranscriptionModel::smallEN);
  EXPECT_TRUE(stored->parakeetMigrationDone.get());
  EXPECT_TRUE(stored->languageNoticeShown.get());
  EXPECT_EQ(section.status().caption, "✓ whisper.cpp Small English installed.");
}

TEST_F(ModelSectionTest, SelectingAMissingModelStartsItsDownload) {
  section.selectModel(TranscriptionModel::mediumEN);
  EXPECT_EQ(app.log, (std::vector<std::string>{"download ggml-medium.en.bin"}));
  EXPECT_EQ(app.reloaded()->model.get(), TranscriptionModel::mediumEN);
}

// While one download runs, selecting a second missing model stores it but starts nothing. The
// status then names the newly stored model with the running fraction, 0.3 shown as 30%.
TEST_F(ModelSectionTest, ASecondMissingModelIsOnlyStoredWhileADownloadRuns) {
  section.selectModel(TranscriptionModel::mediumEN);
  app.setProgress(0.3);
  section.selectModel(TranscriptionModel::largeV3Turbo);
  EXPECT_EQ(app.log, (std::vector<std::string>{"download ggml-medium.en.bin"}));
  EXPECT_EQ(app.reloaded()->model.get(), TranscriptionModel::largeV3Turbo);
  EXPECT_EQ(section.status().caption, "Downloading whisper.cpp Large v3 Turbo (30%)")
      << "the status row names the active model";
  app.setProgress(std::nullopt);
  // Once progress clears, the stored model offers a download button instead of being fetched
  // automatically.
  EXPECT_EQ(section.status().button, "Download whisper.cpp Large v3 Turbo") << "fetched when asked";
}

// The model alone decides whether the language picker is enabled, while the note depends on both
// the model and the language.
TEST_F(ModelSectionTest, LanguageNotesAndThePickersEnabledState) {
  struct Case {
    TranscriptionModel model;
    TranscriptionLanguage language;
    bool enabled;
    std::string noteStart;
  };
  const Case table[] = {
      {TranscriptionModel::parakeetV3, TranscriptionLanguage::english, true, "Parakeet works out the language"},
      {TranscriptionModel::parakeetV3, TranscriptionLanguage::autoDetect, true, "Parakeet works out the language"},
      {TranscriptionModel::largeV3Turbo, TranscriptionLanguage::english, true, "Choose Auto-detect if you dictate"},
      {TranscriptionModel::largeV3Turbo, TranscriptionLanguage::autoDetect, true, "Detects the language once"},
      {TranscriptionModel::baseEN, TranscriptionLanguage::autoDetect, false, "Whisper Base, Small and Medium are"},
      {TranscriptionModel::mediumEN, TranscriptionLanguage::english, false, "Whisper Base, Small and Medium are"},
  };
  for (const Case& c : table) {
    settings.model = c.model;
    settings.transcriptionLanguage = c.language;
    EXPECT_EQ(section.languageEnabled(), c.enabled) << c.model.id();
    // rfind(prefix, 0) returns 0 only when the note starts with that prefix.
    EXPECT_EQ(section.languageNote().rfind(c.noteStart, 0), 0u) << section.languageNote();
  }
  // A disabled picker keeps the stored language for the next multilingual model.
  EXPECT_EQ(section.language(), TranscriptionLanguage::english);
  section.selectLanguage(TranscriptionLanguage::autoDetect);
  EXPECT_EQ(app.reloaded()->transcriptionLanguage.get(), TranscriptionLanguage::autoDetect);
}

TEST_F(ModelSectionTest, CardNamesSpeedCoverageAndParakeetsLimits) {
  // With default settings the card shows the script warning and has no dictionary note.
  ModelSection::Card card = section.card();
  EXPECT_TRUE(card.showsScriptWarning);
  EXPECT_EQ(card.dictionaryNote, std::nullopt) << "no terms, no row";

  const std::string rest =
      " do not reach this model — it has no way to be told them in advance. Whisper Small keeps them and is still "
      "about twice as fast as Large v3 Turbo.";
  settings.dictionary = std::vector<std::string>{"Tolvane"};
  // The count and the plural follow the number of terms: 1 term, then 3 terms.
  EXPECT_EQ(section.card().dictionaryNote, "Your 1 dictionary term" + rest);
  settings.dictionary = std::vector<std::string>{"Tolvane", "Dizuruvi", "Tessaro"};
  EXPECT_EQ(section.card().dictionaryNote, "Your 3 dictionary terms" + rest);

  settings.model = TranscriptionModel::baseEN;
  // Three timings of 0.8, 1.2 and 0.9 sort to 0.8, 0.9, 1.2, so the median is 0.9 over 3. The
  // English-only base model drops the script warning and has no dictionary note.
  RecognitionTimes::record(app.defaults, TranscriptionModel::baseEN, 0.8);
  RecognitionTimes::record(app.defaults, TranscriptionModel::baseEN, 1.2);
  RecognitionTimes::record(app.defaults, TranscriptionModel::baseEN, 0.9);
  card = section.card();
  EXPECT_EQ(card, (ModelSection::Card{"About 0.9 s per dictation on this computer (the median of your last 3)",
                                      "English only", false, std::nullopt}));
}

TEST_F(ModelSectionTest, TheSpeedLineSaysWhatThisComputerOrTheBenchmarkMeasured) {
  using Median = RecognitionTimes::Median;
  struct Case {
    std::optional<Median> own;
    std::optional<MeasuredSpeed> benchmark;
    const char* line;
  };
  const MeasuredSpeed measured{"any", 2.6, 5};
  // A median of the user's own timings wins over the benchmark, and a single timing reads "your
  // last dictation". Figures show one decimal: 1.44 becomes 1.4 and 0.42 becomes 0.4. With neither
  // figure, the line says the model isn't timed yet.
  const Case cases[] = {
      {std::nullopt, measured, "About 2.6 s for a 5 s dictation on 4 cores of a server processor"},
      {std::nullopt, MeasuredSpeed{"any", 0.42, 10},
       "About 0.4 s for a 10 s dictation on 4 cores of a server processor"},
      {Median{1.0, 1}, measured, "About 1.0 s for your last dictation on this computer"},
      {Median{1.44, 7}, measured, "About 1.4 s per dictation on this computer (the median of your last 7)"},
      {Median{0.01, 2}, std::nullopt, "About 0.1 s per dictation on this computer (the median of your last 2)"},
      {std::nullopt, std::nullopt,
       "Not timed yet: its speed on this computer shows here after your first dictation with it"},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelSection::speedLine(c.own, c.benchmark), c.line);
}

// A model nobody has dictated with shows this build's measured figure, named
// with the dictation's length and the processor it was measured on.
TEST_F(ModelSectionTest, AnUntimedModelShowsTheBuildsMeasuredFigure) {
  // Both models must have a measured figure, and their card line must equal the speed line built
  // from that figure alone.
  for (const TranscriptionModel model : {TranscriptionModel::parakeetV3, TranscriptionModel::baseEN}) {
    settings.model = model;
    const std::optional<MeasuredSpeed> measured = measuredSpeed(model.rawValue());
    ASSERT_TRUE(measured) << model.rawValue();
    EXPECT_EQ(section.card().latency, ModelSection::speedLine(std::nullopt, measured));
  }
  // The medium English model's card falls back to the not-timed line.
  settings.model = TranscriptionModel::mediumEN;
  EXPECT_EQ(section.card().latency,
            "Not timed yet: its speed on this computer shows here after your first dictation with it");
}

TEST_F(ModelSectionTest, StatusRowInItsThreeFormsForTheActiveModel) {
  settings.model = TranscriptionModel::largeV3Turbo;
  ModelSection::Status status = section.status();
  EXPECT_EQ(status.kind, ModelSection::Status::Kind::missing);
  // The missing form gives the approximate download size and a button naming the model.
  EXPECT_EQ(status.caption, "whisper.cpp Large v3 Turbo not downloaded (~1620 MB)");
  EXPECT_EQ(status.button, "Download whisper.cpp Large v3 Turbo");
  section.downloadActiveModel();
  EXPECT_EQ(app.log, (std::vector<std::string>{"download ggml-large-v3-turbo.bin"}));

  // The percentage is truncated, so 0.999 shows 99%. The raw fraction is kept in progress, and no
  // button appears while a download runs.
  for (const auto& [fraction, caption] : std::vector<std::pair<double, std::string>>{
           {0.0, "(0%)"}, {0.5, "(50%)"}, {0.999, "(99%)"}, {1.0, "(100%)"}}) {
    app.setProgress(fraction);
    status = section.status();
    EXPECT_EQ(status.kind, ModelSection::Status::Kind::downloading);
    EXPECT_EQ(status.caption, "Downloading whisper.cpp Large v3 Turbo " + caption);
    EXPECT_DOUBLE_EQ(status.progress, fraction);
    EXPECT_EQ(status.button, std::nullopt);
  }
  app.setProgress(std::nullopt);
  // The installed form needs the progress cleared and the file in the installed set.
  app.installed.insert("ggml-large-v3-turbo.bin");
  status = section.status();
  EXPECT_EQ(status.kind, ModelSection::Status::Kind::installed);
  EXPECT_EQ(status.caption, "✓ whisper.cpp Large v3 Turbo installed.");
}

}  // namespace
}  // namespace tolvane::test
