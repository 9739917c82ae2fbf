/*
 * Exercises AppSettings: loading its record from a defaults store, saving it back as one compact
 * JSON document, and how each key reads when absent, null, malformed or past any number type.
 * Loading never writes the store. When a stored value is lost, either to its key's fallback or
 * because the whole document is rejected for fresh defaults, the stored text is copied into the
 * backup folder and the key is named in the log. The tests build services over a counting store, a
 * scripted audio input, a preferred-languages list and a fixed clock; some go through the
 * file-backed store instead. Later tests cover dictionary and voice-macro edits that save, the
 * derived language and model values, and change notifications.
 */
#include "app/Core/AppSettings.h"

#include "app/Core/SettingsDocument.h"

#include "platform/audio/ScriptedAudioInput.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Values = AppSettings::Values;
using Data = platform::UserDefaults::Data;

// One identifier serves both the custom indicator and the active choice; the saved document keeps
// this exact upper-case text, while a lower-case macro identifier is written upper-case.
constexpr const char* kIndicatorID = "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0";

// A store that counts its writes and can be made to fail them.
class CountingDefaults final : public platform::UserDefaultsStore {
public:
  // Counts only persists that succeeded; with failWrites set, persist throws before counting, so a
  // test can check that save does not throw when the store fails.
  int writes = 0;
  bool failWrites = false;

protected:
  void persist(const Values&) override {
    if (failWrites) throw std::runtime_error("disk full");
    ++writes;
  }
};

// Copies the text byte for byte into the store's data type with no encoding step, so malformed
// documents are stored exactly as written.
Data bytesOf(const std::string& text) {
  Data bytes(text.size());
  std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

// The reverse of bytesOf: the stored bytes read back as text of the same length.
std::string textOf(const Data& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Every field away from its fresh default.
Values customValues() {
  Values values;
  values.model = TranscriptionModel::mediumEN;
  values.parakeetMigrationDone = false;
  values.languageNoticeShown = true;
  values.inputDeviceUID = "alsa_input.usb-Desk_Mic-00.mono-fallback";
  values.useGPU = false;
  values.cleanupEnabled = true;
  values.cleanupTargets = CleanupTargets{CleanupTargets::Scope::onlyListed, {{"org.example.Mail", "Mail"}}};
  values.dictionary = {"Tolvane", "Kubernetes", "Straße"};
  values.voiceMacros = {VoiceMacro("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "sign off", "Best,\nAna")};
  values.indicatorKind = IndicatorKind::copperPan;
  // The display name holds quotes so the round trip checks escaping, and the numbers after the
  // frame count are fractional.
  values.customIndicators = {CustomIndicator{*platform::UUID::parse(kIndicatorID), "Cat \"loaf\"", 12, 24.5, 1.25}};
  values.activeCustomIndicatorID = platform::UUID::parse(kIndicatorID);
  values.hudSize = HUDSize::extraLarge;
  values.hudDisplayMode = HUDDisplayMode::indicator;
  values.transcriptGlow = false;
  values.transcriptTextSize = TranscriptTextSize::small;
  values.hudPlacement = HUDPlacement::corner;
  values.hudCorner = HUDCorner::topLeft;
  values.throwAnimation = false;
  values.autoMuteSystemAudio = true;
  values.transcriptionLanguage = TranscriptionLanguage::autoDetect;
  // The display names hold non-ASCII symbols, which the compact document must carry through
  // unchanged.
  values.holdHotkey = HotkeyBinding{platform::keyflags::command, 49, "⌘Space"};
  values.toggleHotkey = HotkeyBinding{platform::keyflags::control | platform::keyflags::shift, 2, "⌃⇧D"};
  return values;
}

class AppSettingsTest : public testing::Test {
protected:
  // TZ is forced to UTC so the timestamp a backup takes from the fixed clock reads the same on any
  // machine; the capturing log sink is installed for each test and removed afterwards.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::setSystemLog(log);
  }
  void TearDown() override { platform::setSystemLog(nullptr); }

  AppSettings::Services services() {
    // The preferred-languages callback reads the preferred member when called, so a test can
    // change it after the settings exist; now is replaced by the fixed clock.
    AppSettings::Services services{defaults, &audioInput, [this] { return preferred; }, backups.path()};
    services.now = [this] { return now; };
    return services;
  }

  std::shared_ptr<AppSettings> load() { return AppSettings::load(services()); }

  // Storing goes through setData and counts as one write, which tests that count writes must allow
  // for.
  void store(const std::string& text) { defaults.setData(AppSettings::defaultsKey, bytesOf(text)); }
  void storeDocument(const Json& document) { store(document.dump()); }

  std::string storedText() const { return textOf(defaults.data(AppSettings::defaultsKey).value()); }

  // The stored document of a record holding `values`.
  Json documentOf(const Values& values) {
    // A throwaway record is saved and its stored text parsed, giving a document whose keys a test
    // can edit one at a time.
    AppSettings(services(), values).save();
    return Json::parse(storedText());
  }

  // `text` stored under the settings key of the file store the application
  // uses, then loaded as at start-up from a fresh store over the same file.
  std::shared_ptr<AppSettings> loadThroughFileStore(const std::string& text) {
    {
      // The writer exists only in this block, so it is gone before the reading store opens the
      // same folder, as at a fresh start.
      platform::JsonFileUserDefaults writer(storeFolder.path());
      writer.setData(AppSettings::defaultsKey, bytesOf(text));
    }
    fileStore.emplace(storeFolder.path());
    // No audio input and an empty preferred-languages callback: these loads only read the
    // document.
    AppSettings::Services services{*fileStore, nullptr, {}, backups.path()};
    services.now = [this] { return now; };
    std::shared_ptr<AppSettings> loaded;
    // Loading must not throw whatever the text holds; a throw is reported here and leaves the
    // pointer empty, which the callers' ASSERT_TRUE then stops on.
    EXPECT_NO_THROW(loaded = AppSettings::load(std::move(services)));
    return loaded;
  }

  // Sorted so the listing does not depend on the directory's order.
  std::vector<fs::path> backupFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(backups.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  test::PrivateHome home;
  test::TemporaryFolder backups;
  test::TemporaryFolder storeFolder;
  // Emplaced on each call, this member lets the store live on after loadThroughFileStore returns
  // the settings loaded from it.
  std::optional<platform::JsonFileUserDefaults> fileStore;
  CountingDefaults defaults;
  platform::ScriptedAudioInput audioInput;
  std::vector<std::string> preferred;
  // A fixed clock; backups take their names from it, so the expected file names stay stable.
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::December / 12 / 2026} +
                                              std::chrono::hours(14) + std::chrono::minutes(5);
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

// With nothing stored the fresh defaults apply, nothing is written and no backup is made; the
// fresh record holds parakeetV3 with its migration already done.
TEST_F(AppSettingsTest, NothingStoredGivesFreshDefaultsAndWritesNothing) {
  const auto settings = load();
  EXPECT_EQ(settings->values(), Values{});
  EXPECT_EQ(settings->model.get(), TranscriptionModel::parakeetV3);
  EXPECT_TRUE(settings->parakeetMigrationDone.get());
  EXPECT_EQ(settings->hudDisplayMode.get(), HUDDisplayMode::liveTranscript);
  EXPECT_EQ(settings->holdHotkey.get(), HotkeyBinding::defaultBinding());
  EXPECT_EQ(settings->toggleHotkey.get(), HotkeyBinding::defaultToggle());
  EXPECT_FALSE(defaults.data(AppSettings::defaultsKey).has_value());
  EXPECT_EQ(defaults.writes, 0);
  EXPECT_TRUE(backupFiles().empty());
}

// Both the customised record and the fresh one must come back equal after save and load, with no
// backup and nothing logged.
TEST_F(AppSettingsTest, EveryFieldSurvivesSaveAndLoad) {
  const Values custom = customValues();
  for (const Values& values : {custom, Values{}}) {
    AppSettings(services(), values).save();
    EXPECT_EQ(load()->values(), values);
  }
  EXPECT_TRUE(backupFiles().empty());
  EXPECT_TRUE(log->entries().empty());
}

// ordered_json keeps the key order of the parsed text, so this list pins the order in which save
// writes keys. A fresh record has neither inputDeviceUID nor activeCustomIndicatorID, so its
// document has 23 minus 2, that is 21, keys.
TEST_F(AppSettingsTest, DocumentIsCompactWithKeysInWriteOrder) {
  const Json document = documentOf(customValues());
  std::vector<std::string> keys;
  for (const auto& item : document.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {
      "englishModel",   "parakeetMigrationDone", "languageNoticeShown", "inputDeviceUID",
      "useGPU",         "cleanupEnabled",        "cleanupTargets",      "dictionary",
      "voiceMacros",    "indicatorKind",         "customIndicators",    "activeCustomIndicatorID",
      "hudSize",        "hudDisplayMode",        "transcriptGlow",      "transcriptTextSize",
      "hudPlacement",   "hudCorner",             "throwAnimation",      "autoMuteSystemAudio",
      "transcriptionLanguage", "holdHotkey",     "toggleHotkey"};
  EXPECT_EQ(keys, expected);
  // rfind at position 0 checks that the text starts with this prefix, which also shows there are
  // no spaces after colons or commas.
  EXPECT_EQ(storedText().rfind(R"({"englishModel":"ggml-medium.en.bin","parakeetMigrationDone":false,)", 0), 0u);
  // No newline anywhere: the document is written compact.
  EXPECT_EQ(storedText().find('\n'), std::string::npos);
  EXPECT_EQ(document["activeCustomIndicatorID"], kIndicatorID);
  EXPECT_EQ(document["voiceMacros"][0]["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(document["customIndicators"][0]["frameCount"], 12);
  // The modifier flags are written as a plain integer, and the display name's symbols are written
  // raw, not escaped.
  EXPECT_NE(storedText().find(R"("toggleHotkey":{"modifierFlags":393216,"keyCode":2,"displayName":"⌃⇧D"}})"),
            std::string::npos)
      << storedText();
  // Nested records keep their own field order too.
  EXPECT_NE(storedText().find(R"("cleanupTargets":{"scope":"onlyListed","apps":[{"bundleID":"org.example.Mail","name":"Mail"}]})"),
            std::string::npos)
      << storedText();
  EXPECT_NE(storedText().find(R"("voiceMacros":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","trigger":"sign off",)"),
            std::string::npos)
      << storedText();

  // Without the two optional values their keys are left out.
  EXPECT_EQ(documentOf(Values{}).size(), 21u);
}

// A document holding only englishModel reads parakeetMigrationDone as false and hudDisplayMode as
// indicator, where the fresh record has true and liveTranscript; smallEN with migration not done
// then wants the migration.
TEST_F(AppSettingsTest, DocumentWithOnlyAModelReadsAbsentKeysTheirOwnWay) {
  store(R"({"englishModel": "ggml-small.en.bin"})");
  const auto settings = load();
  Values expected;
  expected.model = TranscriptionModel::smallEN;
  expected.parakeetMigrationDone = false;
  expected.hudDisplayMode = HUDDisplayMode::indicator;
  EXPECT_EQ(settings->values(), expected);
  EXPECT_TRUE(settings->wantsParakeetMigration());
  EXPECT_EQ(defaults.writes, 1);  // the store above; loading wrote nothing
}

// The record the tables start from: custom values, with the two fields whose
// absent reading differs from a fresh record set so that a change shows.
Values tableBase() {
  Values values = customValues();
  values.parakeetMigrationDone = true;
  values.hudDisplayMode = HUDDisplayMode::liveTranscript;
  return values;
}

// One row per key: expect edits the base record into what loading must give once that key is
// absent or null.
struct KeyCase {
  const char* key;
  std::function<void(Values&)> expect;  // applied to the base record
};

TEST_F(AppSettingsTest, AbsentOrNullKeyTakesItsAbsentValueAndKeepsTheRest) {
  const std::vector<KeyCase> cases = {
      {"englishModel", [](Values& v) { v.model = TranscriptionModel::parakeetV3; }},
      {"parakeetMigrationDone", [](Values& v) { v.parakeetMigrationDone = false; }},
      {"languageNoticeShown", [](Values& v) { v.languageNoticeShown = false; }},
      {"inputDeviceUID", [](Values& v) { v.inputDeviceUID.reset(); }},
      {"useGPU", [](Values& v) { v.useGPU = true; }},
      {"cleanupEnabled", [](Values& v) { v.cleanupEnabled = false; }},
      {"cleanupTargets", [](Values& v) { v.cleanupTargets = {}; }},
      {"dictionary", [](Values& v) { v.dictionary.clear(); }},
      {"voiceMacros", [](Values& v) { v.voiceMacros.clear(); }},
      {"indicatorKind", [](Values& v) { v.indicatorKind = IndicatorKind::whiteWave; }},
      {"customIndicators", [](Values& v) { v.customIndicators.clear(); }},
      {"activeCustomIndicatorID", [](Values& v) { v.activeCustomIndicatorID.reset(); }},
      {"hudSize", [](Values& v) { v.hudSize = HUDSize::standard; }},
      {"hudDisplayMode", [](Values& v) { v.hudDisplayMode = HUDDisplayMode::indicator; }},
      {"transcriptGlow", [](Values& v) { v.transcriptGlow = true; }},
      {"transcriptTextSize", [](Values& v) { v.transcriptTextSize = TranscriptTextSize::extraLarge; }},
      {"hudPlacement", [](Values& v) { v.hudPlacement = HUDPlacement::bottomCenter; }},
      {"hudCorner", [](Values& v) { v.hudCorner = HUDCorner::bottomRight; }},
      {"throwAnimation", [](Values& v) { v.throwAnimation = true; }},
      {"autoMuteSystemAudio", [](Values& v) { v.autoMuteSystemAudio = false; }},
      {"transcriptionLanguage", [](Values& v) { v.transcriptionLanguage = TranscriptionLanguage::english; }},
      {"holdHotkey", [](Values& v) { v.holdHotkey = HotkeyBinding::defaultBinding(); }},
      {"toggleHotkey", [](Values& v) { v.toggleHotkey = HotkeyBinding::defaultToggle(); }},
  };
  // 23 rows, as many as the keys in the write-order list, so every key is covered.
  ASSERT_EQ(cases.size(), 23u);
  const Json base = documentOf(tableBase());
  for (const KeyCase& row : cases) {
    Values expected = tableBase();
    row.expect(expected);
    // Each key is tried twice, erased and set to null; both must give the same absent value while
    // every other key keeps its base value.
    for (const bool asNull : {false, true}) {
      SCOPED_TRACE(std::string(row.key) + (asNull ? " null" : " absent"));
      Json document = base;
      if (asNull)
        document[row.key] = nullptr;
      else
        document.erase(row.key);
      storeDocument(document);
      EXPECT_EQ(load()->values(), expected);
    }
  }
  EXPECT_TRUE(backupFiles().empty()) << "nothing stored was dropped";
}

struct BadValueCase {
  const char* key;
  const char* badValue;                 // JSON text
  std::function<void(Values&)> expect;  // the fallback; none: the document is rejected
};

TEST_F(AppSettingsTest, BadValueFallsBackForItsKeyOrRejectsTheDocumentKeepingACopy) {
  // nullptr builds an empty std::function, which marks a row whose bad value rejects the whole
  // document.
  const auto rejected = nullptr;
  // Each key either falls back or rejects: "ggml-tiny.bin" or 42 in englishModel gives parakeetV3,
  // while "yes" in parakeetMigrationDone rejects the document. Letter case matters too: "Standard"
  // for hudSize rejects, while "Small" for transcriptTextSize falls back to extraLarge.
  const std::vector<BadValueCase> cases = {
      {"englishModel", R"("ggml-tiny.bin")", [](Values& v) { v.model = TranscriptionModel::parakeetV3; }},
      {"englishModel", "42", [](Values& v) { v.model = TranscriptionModel::parakeetV3; }},
      {"parakeetMigrationDone", R"("yes")", rejected},
      {"languageNoticeShown", "1", rejected},
      {"inputDeviceUID", "7", rejected},
      {"useGPU", R"("true")", rejected},
      {"cleanupEnabled", "{}", rejected},
      {"cleanupTargets", R"({"scope": "someApps", "apps": []})", rejected},
      {"cleanupTargets", R"({"scope": "allApps"})", rejected},
      {"dictionary", R"(["ok", 3])", rejected},
      {"dictionary", R"("ok")", rejected},
      {"voiceMacros", R"([{"trigger": "a", "expansion": "b"}])", [](Values& v) { v.voiceMacros.clear(); }},
      {"voiceMacros", R"([{"id": "nope", "trigger": "a", "expansion": "b"}])",
       [](Values& v) { v.voiceMacros.clear(); }},
      {"indicatorKind", R"("WhiteWave")", [](Values& v) { v.indicatorKind = IndicatorKind::whiteWave; }},
      {"customIndicators",
       R"([{"id": "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0", "displayName": "Cat", "frameCount": 3, "aspectRatio": 1}])",
       [](Values& v) { v.customIndicators.clear(); }},
      {"customIndicators",
       R"([{"id": "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0", "displayName": "Cat", "frameCount": 2.5, "fps": 1, "aspectRatio": 1}])",
       [](Values& v) { v.customIndicators.clear(); }},
      {"activeCustomIndicatorID", R"("not-a-uuid")", [](Values& v) { v.activeCustomIndicatorID.reset(); }},
      {"activeCustomIndicatorID", "17", [](Values& v) { v.activeCustomIndicatorID.reset(); }},
      {"hudSize", R"("huge")", rejected},
      {"hudSize", R"("Standard")", rejected},
      {"hudDisplayMode", R"("panel")", [](Values& v) { v.hudDisplayMode = HUDDisplayMode::indicator; }},
      {"transcriptGlow", "0", rejected},
      {"transcriptTextSize", R"("Small")", [](Values& v) { v.transcriptTextSize = TranscriptTextSize::extraLarge; }},
      {"hudPlacement", R"("top")", [](Values& v) { v.hudPlacement = HUDPlacement::bottomCenter; }},
      {"hudCorner", R"("center")", [](Values& v) { v.hudCorner = HUDCorner::bottomRight; }},
      {"throwAnimation", R"("no")", rejected},
      {"autoMuteSystemAudio", "[]", rejected},
      {"transcriptionLanguage", R"("en")", [](Values& v) { v.transcriptionLanguage = TranscriptionLanguage::english; }},
      {"holdHotkey", R"({"modifierFlags": 0, "displayName": "None"})",
       [](Values& v) { v.holdHotkey = HotkeyBinding::defaultBinding(); }},
      {"toggleHotkey", R"("⌥Space")", [](Values& v) { v.toggleHotkey = HotkeyBinding::defaultToggle(); }},
  };
  const Json base = documentOf(tableBase());
  int distinctDocuments = 0;
  for (const BadValueCase& row : cases) {
    SCOPED_TRACE(std::string(row.key) + " = " + row.badValue);
    Json document = base;
    document[row.key] = Json::parse(row.badValue);
    storeDocument(document);
    const std::string stored = storedText();
    // Cleared on each row so the log checks see only this load's entries.
    log->clear();

    Values expected;  // a rejected document gives the fresh defaults
    if (row.expect) {
      expected = tableBase();
      row.expect(expected);
    }
    EXPECT_EQ(load()->values(), expected);
    EXPECT_EQ(storedText(), stored) << "loading never writes";

    // The stored document is kept beside the store before its value is lost.
    ++distinctDocuments;
    const auto files = backupFiles();
    // Every row's document differs and the folder is never emptied, so each load adds exactly one
    // copy: after the third row there are three files.
    ASSERT_EQ(files.size(), static_cast<std::size_t>(distinctDocuments));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return contents(f) == stored; }));
    EXPECT_TRUE(log->contains(row.key)) << "the log names the key";
    // Besides the key, the log entry names the backup file prefix.
    EXPECT_TRUE(log->contains(AppSettings::backupPrefix));
  }
}

TEST_F(AppSettingsTest, UnreadableDocumentIsKeptOnceWithItsTimestamp) {
  store("{\"englishModel\": \"ggml-base.en.bin\", ");  // cut short
  EXPECT_EQ(load()->values(), Values{});
  EXPECT_EQ(load()->values(), Values{});  // the next launch keeps no second copy of the same bytes

  const auto files = backupFiles();
  ASSERT_EQ(files.size(), 1u);
  // The name joins a fixed prefix, undecodable, and the fixed clock's date and time to the second.
  EXPECT_EQ(files[0].filename(), "TolvaneVoice.Settings.v1.undecodable-20261212-140500.json");
  EXPECT_EQ(contents(files[0]), storedText());
  // Only the owner may read and write the copy.
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(log->contains("could not be read"));

  // Another unreadable document in the same second gets its own copy.
  store("[1, 2, 3]");
  EXPECT_EQ(load()->values(), Values{});
  ASSERT_EQ(backupFiles().size(), 2u);
  // The same second and different bytes: the second copy gets a -2 suffix instead of overwriting
  // the first.
  const fs::path second = backups / "TolvaneVoice.Settings.v1.undecodable-20261212-140500-2.json";
  EXPECT_EQ(contents(second), "[1, 2, 3]");

  // Once saved, the record replaces the stored document; the copies stay.
  load()->save();
  // The saved fresh record now loads cleanly, so no third copy is made.
  EXPECT_EQ(load()->values(), Values{});
  EXPECT_EQ(backupFiles().size(), 2u);
}

// Each number is beyond the largest finite double, so the whole text is rejected for fresh
// defaults, even in keys that otherwise fall back, as the first document shows with englishModel.
TEST_F(AppSettingsTest, NumberNoDoubleHoldsInAnyKeyGivesDefaultsAndKeepsTheDocument) {
  const std::vector<std::string> numbers = {"1e400", "1e309", "-1e400", std::string(400, '9'),
                                            "-" + std::string(320, '1') + ".5"};
  std::vector<std::string> documents = {R"({"englishModel":1e400})"};
  // Every key in write order, with each overflowing number, placed after a valid englishModel.
  for (const char* key : SettingsDocument::keyOrder)
    for (const std::string& number : numbers)
      documents.push_back(R"({"englishModel":"ggml-base.en.bin",")" + std::string(key) + "\":" + number + "}");
  // Deep inside a value read with a fallback, the number still spoils the whole text.
  documents.push_back(R"({"holdHotkey":{"modifierFlags":1e400,"keyCode":49,"displayName":"x"}})");
  // The overflow can also sit inside an object or array value, here a negative fps and a
  // dictionary entry.
  documents.push_back(R"({"customIndicators":[{"id":"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0","fps":-1e309}]})");
  documents.push_back(R"({"dictionary":["Tolvane",1e999]})");

  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    log->clear();
    // Loaded through the file store, so its reading of the text must cope as well.
    const auto loaded = loadThroughFileStore(document);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->values(), Values{}) << "every setting takes its fresh default";
    const auto files = backupFiles();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return contents(f) == document; }))
        << "the document is kept aside byte for byte";
    EXPECT_TRUE(log->contains("could not be read"));
    EXPECT_TRUE(log->contains("number overflow"));
  }
}

TEST_F(AppSettingsTest, ValueNestedThousandsOfLevelsDeepGivesDefaultsAndKeepsTheDocument) {
  // A hundred thousand nested arrays; loading must still end in fresh defaults, a byte-exact copy
  // and a "levels deep" entry in the log.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Only keys whose values are objects or arrays are tried, with the deep value under an extra x
  // member.
  for (const char* key : {"holdHotkey", "cleanupTargets", "voiceMacros", "customIndicators"}) {
    const std::string document = R"({"hudCorner":"topLeft",")" + std::string(key) + "\":{\"x\":" + deep + "}}";
    SCOPED_TRACE(key);
    log->clear();
    const auto loaded = loadThroughFileStore(document);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->values(), Values{});
    const auto files = backupFiles();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return contents(f) == document; }));
    EXPECT_TRUE(log->contains("levels deep"));
  }
}

TEST_F(AppSettingsTest, HugeIntegersAndNumbersInPlaceOfTextNeverEscapeTheReader) {
  // These parse (as unsigned, as a double past 2^64, as a negative beyond
  // 64 bits), so each key decides: its fallback or the rejected document.
  const std::set<std::string> rejecting = {"parakeetMigrationDone", "languageNoticeShown", "inputDeviceUID",
                                           "useGPU",         "cleanupEnabled",      "cleanupTargets",
                                           "dictionary",     "hudSize",             "transcriptGlow",
                                           "throwAnimation", "autoMuteSystemAudio"};
  // 2^64−1 fits an unsigned integer, 2^64 only a double, −2^63−1 is past the signed range, 2^63−1
  // is the signed maximum, and −0.0 is a double.
  const std::vector<std::string> numbers = {"18446744073709551615", "18446744073709551616",
                                            "-9223372036854775809", "9223372036854775807", "-0.0"};
  // A document holding only hudCorner gives every other key its absent reading.
  store(R"({"hudCorner":"topLeft"})");
  const Values alone = load()->values();
  for (const char* key : SettingsDocument::keyOrder) {
    Values expected;
    // A rejecting key sends the whole document to the fresh defaults that expected starts as.
    if (!rejecting.contains(key)) {
      expected = alone;  // a fallback key's fallback is its value when absent
      // When the key is hudCorner itself, the document holds hudCorner twice; the number, not
      // topLeft, is what gets read, so the field takes its fallback bottomRight.
      if (std::string(key) == "hudCorner") expected.hudCorner = HUDCorner::bottomRight;
    }
    for (const std::string& number : numbers) {
      const std::string document = R"({"hudCorner":"topLeft",")" + std::string(key) + "\":" + number + "}";
      SCOPED_TRACE(document);
      log->clear();
      const auto loaded = loadThroughFileStore(document);
      ASSERT_TRUE(loaded);
      EXPECT_EQ(loaded->values(), expected);
      const auto files = backupFiles();
      EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const fs::path& f) { return contents(f) == document; }));
      EXPECT_TRUE(log->contains(key)) << "the log names the key whose value was lost";
    }
  }
}

// With the backup folder gone, keeping the copy first creates the folder with owner-only
// permissions.
TEST_F(AppSettingsTest, BackupFolderIsCreatedPrivateWhenMissing) {
  fs::remove_all(backups.path());
  store("not json");
  EXPECT_EQ(load()->values(), Values{});
  EXPECT_EQ(fs::status(backups.path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(backupFiles().size(), 1u);
}

TEST_F(AppSettingsTest, SaveThatCannotEncodeOrWriteLeavesTheStoredDocument) {
  AppSettings(services(), customValues()).save();
  const std::string before = storedText();
  const int writes = defaults.writes;

  Values notUTF8 = customValues();
  // A lead byte with nothing after it makes this term invalid UTF-8.
  notUTF8.dictionary.push_back("caf\xC3");
  AppSettings(services(), notUTF8).save();
  Values infinite = customValues();
  // An infinite fps has no JSON form.
  infinite.customIndicators[0].fps = std::numeric_limits<double>::infinity();
  AppSettings(services(), infinite).save();
  // Neither save reaches the store, so the document from the first save remains.
  EXPECT_EQ(defaults.writes, writes);
  EXPECT_EQ(storedText(), before);
  EXPECT_TRUE(log->contains("could not be encoded"));

  // With persist throwing, save catches the error, logs its message and leaves the stored text as
  // it was.
  defaults.failWrites = true;
  AppSettings settings(services(), Values{});
  EXPECT_NO_THROW(settings.save());
  EXPECT_EQ(storedText(), before);
  EXPECT_TRUE(log->contains("disk full"));
}

TEST_F(AppSettingsTest, DictionaryOperationsTrimIgnoreCaseDuplicatesAndSave) {
  AppSettings settings(services(), Values{});
  // Surrounding whitespace, the newline included, is trimmed before the term is kept, and each
  // accepted term saves at once.
  settings.addDictionaryTerm("  Tolvane\n");
  EXPECT_EQ(settings.dictionary.get(), std::vector<std::string>{"Tolvane"});
  EXPECT_EQ(defaults.writes, 1);
  EXPECT_EQ(load()->dictionary.get(), std::vector<std::string>{"Tolvane"});

  settings.addDictionaryTerm("\ttolVANE  ");      // a duplicate in another letter case
  settings.addDictionaryTerm(" \n\u00A0 ");        // blank, no-break space included
  settings.addDictionaryTerm("Straße");
  settings.addDictionaryTerm("STRASSE");            // the same word, case-folded
  EXPECT_EQ(settings.dictionary.get(), (std::vector<std::string>{"Tolvane", "Straße"}));
  // Only Straße was added by these four calls, so writes go from 1 to 2.
  EXPECT_EQ(defaults.writes, 2);

  settings.removeDictionaryTerms({"tolvane"});  // removal matches letter case exactly, and still saves
  EXPECT_EQ(settings.dictionary.get(), (std::vector<std::string>{"Tolvane", "Straße"}));
  // A non-empty removal list saves even when it removes nothing, while an empty list saves
  // nothing.
  EXPECT_EQ(defaults.writes, 3);
  settings.removeDictionaryTerms({});
  EXPECT_EQ(defaults.writes, 3);
  // The name appears twice in the list, but the dictionary holds it once, and that one entry is
  // removed.
  settings.removeDictionaryTerms({"Tolvane", "Tolvane"});
  EXPECT_EQ(settings.dictionary.get(), std::vector<std::string>{"Straße"});
  EXPECT_EQ(load()->dictionary.get(), std::vector<std::string>{"Straße"});
}

TEST_F(AppSettingsTest, VoiceMacroOperationsAddWithFreshIdentifiersAndRemoveByIdentifier) {
  AppSettings settings(services(), Values{});
  // Trigger and expansion are both trimmed; a repeated trigger is still added, while a blank
  // trigger or expansion is refused without saving, so four calls give two macros and two writes.
  settings.addVoiceMacro(" sign off ", "Best,\nAna\n");
  settings.addVoiceMacro("sign off", "Cheers");
  settings.addVoiceMacro("address", "   ");
  settings.addVoiceMacro("\n", "text");
  ASSERT_EQ(settings.voiceMacros->size(), 2u);
  EXPECT_EQ(defaults.writes, 2);
  const VoiceMacro first = settings.voiceMacros.get()[0];
  const VoiceMacro second = settings.voiceMacros.get()[1];
  EXPECT_EQ(first.trigger, "sign off");
  EXPECT_EQ(first.expansion, "Best,\nAna");
  // Each added macro gets its own identifier.
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(load()->voiceMacros.get(), settings.voiceMacros.get());

  // Same texts, another identifier: nothing is removed, and the record is still saved.
  settings.removeVoiceMacros({VoiceMacro(first.trigger, first.expansion)});
  EXPECT_EQ(settings.voiceMacros->size(), 2u);
  EXPECT_EQ(defaults.writes, 3);
  settings.removeVoiceMacros({});
  EXPECT_EQ(defaults.writes, 3);

  // Removal goes by identifier alone: a copy of first with another trigger still removes first.
  VoiceMacro sameID = first;
  sameID.trigger = "something else";
  settings.removeVoiceMacros({sameID});
  EXPECT_EQ(settings.voiceMacros.get(), std::vector<VoiceMacro>{second});
  EXPECT_EQ(load()->voiceMacros.get(), std::vector<VoiceMacro>{second});
}

TEST_F(AppSettingsTest, LanguageFollowsTheModelAndTheChoice) {
  struct Case {
    TranscriptionModel model;
    TranscriptionLanguage choice;
    const char* code;
  };
  // baseEN and mediumEN answer en whatever the choice, while parakeetV3 and largeV3Turbo follow
  // it, auto or en.
  const Case cases[] = {
      {TranscriptionModel::parakeetV3, TranscriptionLanguage::autoDetect, "auto"},
      {TranscriptionModel::largeV3Turbo, TranscriptionLanguage::autoDetect, "auto"},
      {TranscriptionModel::largeV3Turbo, TranscriptionLanguage::english, "en"},
      {TranscriptionModel::baseEN, TranscriptionLanguage::autoDetect, "en"},
      {TranscriptionModel::mediumEN, TranscriptionLanguage::english, "en"},
  };
  AppSettings settings(services(), Values{});
  for (const Case& c : cases) {
    settings.model = c.model;
    settings.transcriptionLanguage = c.choice;
    EXPECT_EQ(settings.language(), c.code) << c.model.rawValue() << " " << c.choice.rawValue();
    // activeModel returns the assigned model in each case.
    EXPECT_EQ(settings.activeModel(), c.model);
  }
}

TEST_F(AppSettingsTest, DerivedValuesAndInputDevices) {
  AppSettings settings(services(), Values{});
  // The fresh record is parakeetV3 with migration done, so no migration is wanted; smallEN wants
  // one only while the flag is false.
  EXPECT_FALSE(settings.wantsParakeetMigration());
  settings.model = TranscriptionModel::smallEN;
  settings.parakeetMigrationDone = false;
  EXPECT_TRUE(settings.wantsParakeetMigration());
  settings.parakeetMigrationDone = true;
  EXPECT_FALSE(settings.wantsParakeetMigration());

  // Of ja-JP, de-DE and zh-Hant-TW, only zh and ja are warned about, in that order and reduced to
  // their language codes; de-DE gives no warning.
  preferred = {"ja-JP", "de-DE", "zh-Hant-TW"};
  const std::vector<UnsupportedLanguage> warned = settings.languagesToWarnAbout();
  ASSERT_EQ(warned.size(), 2u);
  EXPECT_EQ(warned[0].code, "zh");
  EXPECT_EQ(warned[1].code, "ja");

  EXPECT_TRUE(settings.availableInputDevices().empty());
  audioInput.deviceList = {{"usb-mic", "Desk Mic"}, {"builtin", "Built-in Microphone"}, {"usb-mic", "Desk Mic"}};
  EXPECT_EQ(settings.availableInputDevices(), audioInput.deviceList);  // as listed: not sorted or de-duplicated

  AppSettings::Services withoutInput = services();
  withoutInput.audioInput = nullptr;
  // With no audio input the device list is empty.
  EXPECT_TRUE(AppSettings(withoutInput).availableInputDevices().empty());

  // The model's place in the store, downloaded or not; none for Parakeet.
  settings.model = TranscriptionModel::parakeetV3;
  EXPECT_FALSE(settings.modelURL().has_value());
  settings.model = TranscriptionModel::mediumEN;
  ASSERT_TRUE(settings.modelURL().has_value());
  EXPECT_EQ(settings.modelURL()->filename(), "ggml-medium.en.bin");
  // The path ends in a models folder and the model's file name, and is given even when no file
  // exists there.
  EXPECT_EQ(settings.modelURL()->parent_path().filename(), "models");
  EXPECT_FALSE(std::filesystem::exists(*settings.modelURL()));
}

TEST_F(AppSettingsTest, AssignmentAnnouncesRecordThenFieldWithoutSaving) {
  AppSettings settings(services(), Values{});
  std::vector<std::string> events;
  auto record = settings.objectWillChange.subscribe(
      [&] { events.push_back(std::string("record sees ") + std::string(rawValue(settings.hudSize.get()))); });
  auto field = settings.hudSize.subscribe(
      [&](const HUDSize& size) { events.push_back(std::string("field gets ") + std::string(rawValue(size))); });
  // Assignment notifies but does not save: writes stays 0.
  settings.hudSize = HUDSize::large;
  // The record's change notice sees the old value standard, and only after it does the field's
  // subscriber receive large.
  const std::vector<std::string> expected = {"field gets standard", "record sees standard", "field gets large"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(defaults.writes, 0);
}

}  // namespace
}  // namespace tolvane
