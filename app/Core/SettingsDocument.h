#pragma once
// The stored form of the settings record: one compact JSON object whose keys
// are written in a fixed order (readers find keys by name), and the reader's
// per-key rules. A key whose value is null counts as absent.
//
// Keys read with a fallback take it for a value they cannot use (a raw string
// that names no case, a wrong JSON type, one bad element of a list read with
// fallback); the others reject the whole document on a bad value. Two keys
// read differently when absent than a fresh record holds:
// "parakeetMigrationDone" (false) and "hudDisplayMode" (indicator).

#include "app/Core/AppSettings.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::SettingsDocument {

// The keys in the order they are written. "inputDeviceUID" and
// "activeCustomIndicatorID" are written only when present.
inline constexpr std::array<const char*, 23> keyOrder = {
    "englishModel",     "parakeetMigrationDone",   "languageNoticeShown", "inputDeviceUID",
    "useGPU",           "cleanupEnabled",          "cleanupTargets",      "dictionary",
    "voiceMacros",      "indicatorKind",           "customIndicators",    "activeCustomIndicatorID",
    "hudSize",          "hudDisplayMode",          "transcriptGlow",      "transcriptTextSize",
    "hudPlacement",     "hudCorner",               "throwAnimation",      "autoMuteSystemAudio",
    "transcriptionLanguage", "holdHotkey",         "toggleHotkey"};

struct Reading {
  // The record the document holds; nothing when the document is rejected.
  std::optional<AppSettings::Values> values;
  // Empty when every stored value was used; otherwise what was lost: the
  // reason for the rejection, or the keys whose stored values fell back.
  std::string dropped;
};

// Never throws: a document the JSON library cannot read, or one holding a
// value that cannot be converted, comes back rejected with the reason.
Reading read(const platform::UserDefaults::Data& bytes);

// The document's bytes. Throws std::runtime_error (or a nlohmann::json
// exception) when the record cannot be encoded: a number JSON cannot hold, or
// text that is not UTF-8.
platform::UserDefaults::Data write(const AppSettings::Values& values);

struct KeptCopy {
  std::optional<std::filesystem::path> copy;  // where the document now lies
  std::string problem;                        // why it could not be kept
};

// Keeps `bytes` in `folder` (created private when missing) as
// AppSettings::backupPrefix + the local time "yyyyMMdd-HHmmss" + ".json",
// written whole or not at all, readable by the owner only. A document already
// kept there with the same bytes is not copied again; that copy is answered.
KeptCopy keepCopy(const platform::UserDefaults::Data& bytes, const std::filesystem::path& folder,
                  std::chrono::system_clock::time_point now);

}  // namespace tolvane::SettingsDocument
