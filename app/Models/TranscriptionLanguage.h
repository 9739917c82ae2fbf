#pragma once
// The language asked of a multilingual model: English or automatic
// detection. Stored by its raw value ("english", "auto"); `whisperCode` is the
// code handed to recognition.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tolvane {

class TranscriptionLanguage {
public:
  // `autoDetect` is the case whose raw value is "auto" (a keyword here).
  enum class Case : unsigned char { english, autoDetect };
  static const TranscriptionLanguage english, autoDetect;

  constexpr explicit TranscriptionLanguage(Case value) : value_(value) {}
  constexpr Case value() const { return value_; }
  bool operator==(const TranscriptionLanguage&) const = default;

  // The language whose raw value is `raw` (letter case included), or nothing.
  static std::optional<TranscriptionLanguage> fromRawValue(std::string_view raw);

  std::string_view rawValue() const { return value_ == Case::english ? "english" : "auto"; }
  std::string_view id() const { return rawValue(); }
  std::string_view whisperCode() const { return value_ == Case::english ? "en" : "auto"; }
  std::string_view displayName() const { return value_ == Case::english ? "English" : "Auto-detect"; }

  static const std::array<TranscriptionLanguage, 2>& allCases();

private:
  Case value_;
};

inline constexpr TranscriptionLanguage TranscriptionLanguage::english{Case::english};
inline constexpr TranscriptionLanguage TranscriptionLanguage::autoDetect{Case::autoDetect};

}  // namespace tolvane

template <>
struct std::hash<tolvane::TranscriptionLanguage> {
  std::size_t operator()(tolvane::TranscriptionLanguage language) const noexcept {
    return std::hash<std::string_view>()(language.rawValue());
  }
};

// Encoded as its raw value; decoding a string that names no language fails
// with nlohmann's other_error.
template <>
struct nlohmann::adl_serializer<tolvane::TranscriptionLanguage> {
  template <typename BasicJsonType>
  static void to_json(BasicJsonType& json, tolvane::TranscriptionLanguage language) {
    json = std::string(language.rawValue());
  }
  template <typename BasicJsonType>
  static tolvane::TranscriptionLanguage from_json(const BasicJsonType& json) {
    const auto raw = json.template get<std::string>();
    if (const auto language = tolvane::TranscriptionLanguage::fromRawValue(raw)) return *language;
    throw BasicJsonType::other_error::create(501, "no transcription language is named \"" + raw + "\"", &json);
  }
};
