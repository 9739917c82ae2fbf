/*
 * Converts the settings record to and from JSON bytes and keeps dated backup copies of a document.
 * read parses with a nesting limit and hands the object to decode. decode pulls every key through
 * a Reader: withFallback substitutes a default and notes the key, while rejecting throws a
 * Rejection that ends the whole read. write builds an ordered_json, so keys are written in the
 * order they are assigned. keepCopy reuses a backup in the folder that holds identical bytes, or
 * otherwise writes a new one atomically under a timestamped name.
 */
#include "app/Core/SettingsDocument.h"

#include "platform/files/AtomicWrite.h"
#include "platform/folders/Folders.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tolvane::SettingsDocument {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Data = platform::UserDefaults::Data;

// The settings nest four levels deep. Converting a value between the JSON
// library's two object kinds recurses once per level, so a document nested
// many thousand levels deep would end the process on its stack.
constexpr int deepestNesting = 32;

// The parser calls this for each parse event with the current depth. Throwing stops the parse, and
// read reports it as "unreadable: nested more than 32 levels deep".
bool limitNesting(int depth, Json::parse_event_t, Json&) {
  if (depth > deepestNesting)
    throw std::runtime_error("nested more than " + std::to_string(deepestNesting) + " levels deep");
  return true;
}

// The whole document is refused; the message names the key and the problem.
struct Rejection : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value must be a JSON string naming a case of E. A number, or an unknown name such as "huge",
// throws, and the caller decides whether that falls back or rejects.
template <RawValueEnum E>
E rawCase(const Json& value) {
  if (!value.is_string()) throw std::runtime_error("expected a string, found " + std::string(value.type_name()));
  const auto raw = value.get<std::string>();
  if (const auto found = fromRawValue<E>(raw)) return *found;
  throw std::runtime_error("\"" + raw + "\" names no case");
}

class Reader {
public:
  explicit Reader(const Json& document) : document_(document) {}

  // The value under `key`, or nothing when it is absent or null.
  const Json* present(const char* key) const {
    const auto found = document_.find(key);
    if (found == document_.end() || found->is_null()) return nullptr;
    return &*found;
  }

  // An absent or null key returns the fallback without any note. A decode failure appends `"key":
  // reason`, joined to earlier notes with "; "; for example, two bad keys give `"indicatorKind":
  // …; "hudCorner": …`.
  template <class T, class Decode>
  T withFallback(const char* key, T fallback, Decode decode) {
    const Json* value = present(key);
    if (value == nullptr) return fallback;
    try {
      return decode(*value);
    } catch (const std::exception& failure) {
      fellBack_ += (fellBack_.empty() ? "" : "; ") + std::string("\"") + key + "\": " + failure.what();
      return fallback;
    }
  }

  // This is const because it records nothing. The Rejection it throws is caught first in read, so
  // its message is reported without the "unreadable:" prefix.
  template <class T, class Decode>
  T rejecting(const char* key, T absent, Decode decode) const {
    const Json* value = present(key);
    if (value == nullptr) return absent;
    try {
      return decode(*value);
    } catch (const std::exception& failure) {
      throw Rejection(std::string("\"") + key + "\": " + failure.what());
    }
  }

  // Because this goes through rejecting, a stored "yes" or 1 for any boolean key rejects the whole
  // document.
  bool boolean(const char* key, bool absent) const {
    return rejecting(key, absent, [](const Json& value) {
      if (!value.is_boolean()) throw std::runtime_error("expected true or false, found " + std::string(value.type_name()));
      return value.get<bool>();
    });
  }

  const std::string& fellBack() const { return fellBack_; }

private:
  // This is a reference, so the parsed document must outlive the Reader; read keeps both on its
  // own stack.
  const Json& document_;
  std::string fellBack_;
};

// Keys are read in call order. The fallback notes follow this order, and the first key that
// rejects stops decoding the remaining keys.
AppSettings::Values decode(Reader& reader) {
  AppSettings::Values values;
  // An unknown or non-string model goes through the library conversion, throws, and falls back to
  // parakeetV3.
  values.model = reader.withFallback("englishModel", TranscriptionModel::parakeetV3,
                                     [](const Json& value) { return value.get<TranscriptionModel>(); });
  values.parakeetMigrationDone = reader.boolean("parakeetMigrationDone", false);
  values.languageNoticeShown = reader.boolean("languageNoticeShown", false);
  // get<std::string> throws for a non-string, such as a number, so that value rejects the
  // document.
  values.inputDeviceUID = reader.rejecting("inputDeviceUID", std::optional<std::string>(), [](const Json& value) {
    return std::optional<std::string>(value.get<std::string>());
  });
  values.useGPU = reader.boolean("useGPU", true);
  values.cleanupEnabled = reader.boolean("cleanupEnabled", false);
  values.cleanupTargets = reader.rejecting("cleanupTargets", CleanupTargets{}, [](const Json& value) {
    // The value is copied into nlohmann::json before conversion. This copy is the level-by-level
    // recursion that limitNesting keeps shallow.
    return nlohmann::json(value).get<CleanupTargets>();
  });
  values.dictionary = reader.rejecting("dictionary", std::vector<std::string>{}, [](const Json& value) {
    return value.get<std::vector<std::string>>();
  });
  // One bad macro makes the whole list fall back to empty; no partial list is kept.
  values.voiceMacros = reader.withFallback("voiceMacros", std::vector<VoiceMacro>{}, [](const Json& value) {
    return nlohmann::json(value).get<std::vector<VoiceMacro>>();
  });
  values.indicatorKind = reader.withFallback("indicatorKind", IndicatorKind::whiteWave, rawCase<IndicatorKind>);
  values.customIndicators =
      reader.withFallback("customIndicators", std::vector<CustomIndicator>{}, [](const Json& value) {
        if (!value.is_array()) throw std::runtime_error("expected an array, found " + std::string(value.type_name()));
        std::vector<CustomIndicator> indicators;
        // One element that fromJSON cannot read drops every imported indicator, which leaves the
        // list empty.
        for (const Json& element : value) indicators.push_back(CustomIndicator::fromJSON(element));
        return indicators;
      });
  values.activeCustomIndicatorID =
      reader.withFallback("activeCustomIndicatorID", std::optional<platform::UUID>(), [](const Json& value) {
        // A non-string throws from get, and a string that does not parse throws "not a UUID";
        // either way the value falls back to none.
        const auto id = platform::UUID::parse(value.get<std::string>());
        if (!id) throw std::runtime_error("not a UUID");
        return std::optional<platform::UUID>(*id);
      });
  // hudSize rejects the document on a bad value, unlike the other HUD settings around it, which
  // fall back.
  values.hudSize = reader.rejecting("hudSize", HUDSize::standard, rawCase<HUDSize>);
  values.hudDisplayMode = reader.withFallback("hudDisplayMode", HUDDisplayMode::indicator, rawCase<HUDDisplayMode>);
  values.transcriptGlow = reader.boolean("transcriptGlow", true);
  values.transcriptTextSize =
      reader.withFallback("transcriptTextSize", TranscriptTextSize::extraLarge, rawCase<TranscriptTextSize>);
  values.hudPlacement = reader.withFallback("hudPlacement", HUDPlacement::bottomCenter, rawCase<HUDPlacement>);
  values.hudCorner = reader.withFallback("hudCorner", HUDCorner::bottomRight, rawCase<HUDCorner>);
  values.throwAnimation = reader.boolean("throwAnimation", true);
  values.autoMuteSystemAudio = reader.boolean("autoMuteSystemAudio", false);
  values.transcriptionLanguage =
      reader.withFallback("transcriptionLanguage", TranscriptionLanguage::english,
                          [](const Json& value) { return value.get<TranscriptionLanguage>(); });
  values.holdHotkey = reader.withFallback("holdHotkey", HotkeyBinding::defaultBinding(), [](const Json& value) {
    return HotkeyBinding::fromJSON(nlohmann::json(value));
  });
  values.toggleHotkey = reader.withFallback("toggleHotkey", HotkeyBinding::defaultToggle(), [](const Json& value) {
    return HotkeyBinding::fromJSON(nlohmann::json(value));
  });

  // A decoded model outside the selectable tiers is replaced with parakeetV3 without any note in
  // fellBack, so dropped stays empty for it.
  const auto& tiers = TranscriptionModel::selectableTiers();
  if (std::find(tiers.begin(), tiers.end(), values.model) == tiers.end()) values.model = TranscriptionModel::parakeetV3;
  return values;
}

Json customIndicatorsJSON(const std::vector<CustomIndicator>& indicators) {
  // A non-finite number throws before any element is returned, so the whole write fails instead of
  // writing a shortened list.
  Json array = Json::array();
  for (const CustomIndicator& indicator : indicators) {
    // JSON has no infinities or NaN; writing them would store null and lose the list on the next load.
    if (!std::isfinite(indicator.fps) || !std::isfinite(indicator.aspectRatio))
      throw std::runtime_error("the imported indicator \"" + indicator.displayName + "\" has a number JSON cannot hold");
    array.push_back(indicator.toJSON());
  }
  return array;
}

// The stamp has one-second resolution; keepCopy separates copies made in the same second with a
// "-n" suffix.
std::string localTimestamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// The size is compared first, so only files of equal length are read; a file whose size cannot be
// read counts as different.
bool holdsBytes(const fs::path& file, const Data& bytes) {
  std::error_code error;
  if (fs::file_size(file, error) != bytes.size() || error) return false;
  std::ifstream in(file, std::ios::binary);
  const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return std::equal(contents.begin(), contents.end(), bytes.begin(), bytes.end(),
                    [](char a, std::byte b) { return static_cast<std::byte>(a) == b; });
}

}  // namespace

Reading read(const Data& bytes) {
  // Whatever the JSON library or a value's conversion throws (a syntax error,
  // a number too large for a double, text that is not UTF-8) means this
  // document cannot be decoded; it never reaches the caller as an exception.
  try {
    // The byte buffer is read as chars, and limitNesting is installed as the parser callback so
    // depth is checked while parsing.
    const Json document = Json::parse(reinterpret_cast<const char*>(bytes.data()),
                                      reinterpret_cast<const char*>(bytes.data()) + bytes.size(), limitNesting);
    // An array, string or number at the top level gives a reason such as "the top level is array,
    // not an object".
    if (!document.is_object())
      return {std::nullopt, "the top level is " + std::string(document.type_name()) + ", not an object"};
    Reader reader(document);
    AppSettings::Values values = decode(reader);
    // An empty fellBack string means every stored value was used.
    return {std::move(values), reader.fellBack()};
  } catch (const Rejection& rejection) {
    return {std::nullopt, rejection.what()};
  } catch (const Json::parse_error& failure) {
    return {std::nullopt, std::string("not JSON: ") + failure.what()};
  } catch (const std::exception& failure) {
    return {std::nullopt, std::string("unreadable: ") + failure.what()};
  }
}

// Because ordered_json keeps insertion order, the order of the assignments below is the order of
// the written keys, matching keyOrder.
Data write(const AppSettings::Values& values) {
  Json document = Json::object();
  document["englishModel"] = std::string(values.model.rawValue());
  document["parakeetMigrationDone"] = values.parakeetMigrationDone;
  document["languageNoticeShown"] = values.languageNoticeShown;
  // An empty optional leaves the key out; read then treats the missing key as no device.
  if (values.inputDeviceUID) document["inputDeviceUID"] = *values.inputDeviceUID;
  document["useGPU"] = values.useGPU;
  document["cleanupEnabled"] = values.cleanupEnabled;
  document["cleanupTargets"] = values.cleanupTargets;
  document["dictionary"] = values.dictionary;
  Json macros = Json::array();
  for (const VoiceMacro& macro : values.voiceMacros) macros.push_back(macro);
  document["voiceMacros"] = std::move(macros);
  document["indicatorKind"] = std::string(rawValue(values.indicatorKind));
  document["customIndicators"] = customIndicatorsJSON(values.customIndicators);
  if (values.activeCustomIndicatorID) document["activeCustomIndicatorID"] = values.activeCustomIndicatorID->uuidString();
  document["hudSize"] = std::string(rawValue(values.hudSize));
  document["hudDisplayMode"] = std::string(rawValue(values.hudDisplayMode));
  document["transcriptGlow"] = values.transcriptGlow;
  document["transcriptTextSize"] = std::string(rawValue(values.transcriptTextSize));
  document["hudPlacement"] = std::string(rawValue(values.hudPlacement));
  document["hudCorner"] = std::string(rawValue(values.hudCorner));
  document["throwAnimation"] = values.throwAnimation;
  document["autoMuteSystemAudio"] = values.autoMuteSystemAudio;
  document["transcriptionLanguage"] = std::string(values.transcriptionLanguage.rawValue());
  document["holdHotkey"] = Json(values.holdHotkey.toJSON());
  document["toggleHotkey"] = Json(values.toggleHotkey.toJSON());

  // Strict: text that is not UTF-8 fails the encoding instead of being stored altered.
  const std::string text = document.dump(-1, ' ', false, Json::error_handler_t::strict);
  Data bytes(text.size());
  std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

KeptCopy keepCopy(const Data& bytes, const fs::path& folder, std::chrono::system_clock::time_point now) {
  try {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
      // This iterator takes no error_code, so a listing failure throws and is returned as the
      // problem below.
      for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind(prefix, 0) == 0 tests for the prefix. The first backup found with identical bytes
        // is returned, and nothing new is written.
        if (entry.path().filename().string().rfind(AppSettings::backupPrefix, 0) == 0 && holdsBytes(entry.path(), bytes))
          return {entry.path(), {}};
      }
    } else {
      platform::createPrivateDirectory(folder);
    }
    const std::string stem = AppSettings::backupPrefix + localTimestamp(now);
    fs::path copy = folder / (stem + ".json");
    // If the stem's name is taken, the names tried are stem-2.json, then stem-3.json, and so on,
    // until one is free.
    for (int n = 2; fs::exists(copy); ++n) copy = folder / (stem + "-" + std::to_string(n) + ".json");
    platform::writeFileAtomically(copy, std::span<const std::byte>(bytes));
    return {copy, {}};
  } catch (const std::exception& failure) {
    // Any failure, from listing, creating the folder or writing, leaves copy empty and carries the
    // exception text as the problem.
    return {std::nullopt, failure.what()};
  }
}

}  // namespace tolvane::SettingsDocument
