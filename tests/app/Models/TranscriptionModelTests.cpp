/*
 * Checks the value types behind the choice of model and language. For TranscriptionModel it covers
 * the stored raw value, the whisper.cpp file name, the language flags, the labels, the JSON round
 * trip and the two list orders. For TranscriptionLanguage it covers the split between the stored
 * name and the recognition code. It also checks how UnsupportedLanguage matches preferred language
 * tags, and when ParakeetMigration offers the switch and which languages it warns about. The codes
 * helper turns a list of unsupported languages into their codes, so results compare as plain
 * strings.
 */
#include "app/Models/ParakeetMigration.h"
#include "app/Models/TranscriptionLanguage.h"
#include "app/Models/TranscriptionModel.h"
#include "app/Models/UnsupportedLanguage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

namespace tolvane {
namespace {

TEST(TranscriptionModel, RawValuesNameTheWhisperFiles) {
  // There is one row per model. The raw value also serves as the id and, for Whisper models, as
  // the model file name. Every row that is not Whisper is Parakeet.
  struct Row {
    TranscriptionModel model;
    const char* raw;
    bool whisper;
    bool multilingual;
    bool everyLanguage;
  } rows[] = {
      {TranscriptionModel::parakeetV3, "parakeet-tdt-0.6b-v3", false, true, false},
      {TranscriptionModel::baseEN, "ggml-base.en.bin", true, false, false},
      {TranscriptionModel::smallEN, "ggml-small.en.bin", true, false, false},
      {TranscriptionModel::mediumEN, "ggml-medium.en.bin", true, false, false},
      {TranscriptionModel::largeV3Turbo, "ggml-large-v3-turbo.bin", true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(row.model.rawValue(), row.raw);
    EXPECT_EQ(row.model.id(), row.raw);
    EXPECT_EQ(row.model.whisperFile().has_value(), row.whisper);
    if (row.whisper) {
      EXPECT_EQ(*row.model.whisperFile(), row.raw);
    }
    EXPECT_EQ(row.model.isParakeet(), !row.whisper);
    EXPECT_EQ(row.model.isMultilingual(), row.multilingual);
    EXPECT_EQ(row.model.coversEveryLanguage(), row.everyLanguage);
    // Decoding from the raw value and decoding from JSON must both give back the same model.
    EXPECT_EQ(TranscriptionModel::fromRawValue(row.raw), row.model);
    EXPECT_EQ(nlohmann::json(row.model), row.raw);
    EXPECT_EQ(nlohmann::json(row.raw).get<TranscriptionModel>(), row.model);
  }
  EXPECT_EQ(TranscriptionModel::baseEN.displayName(), "Whisper Base — small, lower accuracy");
  EXPECT_EQ(TranscriptionModel::largeV3Turbo.setupName(), "whisper.cpp Large v3 Turbo");
  EXPECT_EQ(TranscriptionModel::parakeetV3.languageCoverage(),
            "English, French, German, Spanish, Italian, Portuguese, Dutch, Polish, Russian and 16 more European "
            "languages");
  EXPECT_EQ(TranscriptionModel::mediumEN.pickerNote(), "English only. High accuracy, noticeably slower than Small.");
}

TEST(TranscriptionModel, UnknownRawValuesGiveNoModelAndFailToDecode) {
  // Matching is exact. An empty string, a different letter case, an unlisted Whisper file or a
  // shortened Parakeet name all give no model.
  for (const char* raw : {"", "GGML-BASE.EN.BIN", "ggml-tiny.en.bin", "parakeet"}) {
    SCOPED_TRACE(raw);
    EXPECT_FALSE(TranscriptionModel::fromRawValue(raw).has_value());
    EXPECT_THROW(nlohmann::json(raw).get<TranscriptionModel>(), nlohmann::json::exception);
  }
  // A JSON number is not a string, so it is refused as well.
  EXPECT_THROW(nlohmann::json(3).get<TranscriptionModel>(), nlohmann::json::exception);
  // The settings are stored in key order.
  EXPECT_EQ(nlohmann::ordered_json("ggml-small.en.bin").get<TranscriptionModel>(), TranscriptionModel::smallEN);
}

TEST(TranscriptionModel, ListsInDeclarationAndPickerOrder) {
  using M = TranscriptionModel;
  EXPECT_EQ(M::allCases(), (std::array<M, 5>{M::parakeetV3, M::baseEN, M::smallEN, M::mediumEN, M::largeV3Turbo}));
  // The picker order differs from declaration order only in that Base moves to the end.
  EXPECT_EQ(M::selectableTiers(),
            (std::array<M, 5>{M::parakeetV3, M::smallEN, M::mediumEN, M::largeV3Turbo, M::baseEN}));
  // Building the set needs a std::hash for TranscriptionModel. A size of 5 shows that all five
  // cases are distinct.
  std::unordered_set<M> set(M::allCases().begin(), M::allCases().end());
  EXPECT_EQ(set.size(), 5u);
}

TEST(TranscriptionLanguage, StoredByNameAndRecognizedByCode) {
  EXPECT_EQ(TranscriptionLanguage::english.rawValue(), "english");
  EXPECT_EQ(TranscriptionLanguage::english.whisperCode(), "en");
  EXPECT_EQ(TranscriptionLanguage::english.displayName(), "English");
  EXPECT_EQ(TranscriptionLanguage::autoDetect.rawValue(), "auto");
  EXPECT_EQ(TranscriptionLanguage::autoDetect.whisperCode(), "auto");
  EXPECT_EQ(TranscriptionLanguage::autoDetect.displayName(), "Auto-detect");
  EXPECT_EQ(nlohmann::json(TranscriptionLanguage::english), "english");
  EXPECT_EQ(nlohmann::json("auto").get<TranscriptionLanguage>(), TranscriptionLanguage::autoDetect);
  // "en" is the recognition code, not a stored value.
  EXPECT_FALSE(TranscriptionLanguage::fromRawValue("en").has_value());
  EXPECT_THROW(nlohmann::json("en").get<TranscriptionLanguage>(), nlohmann::json::exception);
  // Stored names are case-sensitive, so the display name "English" is not a raw value.
  EXPECT_FALSE(TranscriptionLanguage::fromRawValue("English").has_value());
  EXPECT_EQ(TranscriptionLanguage::allCases(),
            (std::array<TranscriptionLanguage, 2>{TranscriptionLanguage::english, TranscriptionLanguage::autoDetect}));
}

// Keeps the order of the input list.
std::vector<std::string> codes(const std::vector<UnsupportedLanguage>& languages) {
  std::vector<std::string> result;
  for (const auto& language : languages) result.push_back(language.code);
  return result;
}

TEST(UnsupportedLanguage, MatchesPreferredLanguagesInTableOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(codes(UnsupportedLanguage::all()), (V{"zh", "ja", "ko", "ar", "hi"}));
  EXPECT_EQ(UnsupportedLanguage::all()[3].englishName, "Arabic");
  // A preferred tag matches on its leading subtag, in any letter case. Results follow table order,
  // not preference order, and a language named twice appears once, as the row with hi-IN and hi
  // shows.
  struct Case {
    V preferred;
    V expected;
  } cases[] = {
      {{"ja-JP", "zh-Hant-TW"}, {"zh", "ja"}},
      {{"JA"}, {"ja"}},
      {{"jav", "kor", "zhx-CN"}, {}},  // longer codes that merely begin with a listed one
      {{"en-US", "de"}, {}},
      {{"hi-IN", "hi", "ar-EG"}, {"ar", "hi"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codes(UnsupportedLanguage::matching(c.preferred)), c.expected);
  }
}

TEST(ParakeetMigration, OffersTheSwitchOnceAndWarnsAboutUncoveredLanguages) {
  // Here the switch is offered for Small only while the second argument is false. A Parakeet user
  // is not offered it.
  EXPECT_TRUE(ParakeetMigration::shouldMigrate(TranscriptionModel::smallEN, false));
  EXPECT_FALSE(ParakeetMigration::shouldMigrate(TranscriptionModel::smallEN, true));
  EXPECT_FALSE(ParakeetMigration::shouldMigrate(TranscriptionModel::parakeetV3, false));

  using V = std::vector<std::string>;
  // With English chosen, only the unsupported languages among the preferred tags are warned about.
  // With auto-detect, a match is warned about in the same way, but when nothing matches, all five
  // listed languages are returned.
  EXPECT_EQ(codes(ParakeetMigration::languagesToWarnAbout(TranscriptionLanguage::english, {"ko-KR"})), V{"ko"});
  EXPECT_EQ(codes(ParakeetMigration::languagesToWarnAbout(TranscriptionLanguage::autoDetect, {"ko-KR"})), V{"ko"});
  EXPECT_TRUE(ParakeetMigration::languagesToWarnAbout(TranscriptionLanguage::english, {"en-GB"}).empty());
  EXPECT_EQ(ParakeetMigration::languagesToWarnAbout(TranscriptionLanguage::autoDetect, {"en-GB"}),
            UnsupportedLanguage::all());
}

}  // namespace
}  // namespace tolvane
