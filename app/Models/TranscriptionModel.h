#pragma once
// The catalogue of recognition models: the Parakeet transducer and the four
// Whisper files, with the names and notes the interface shows for each. A
// model is stored (settings, warm-up estimates) and identified by its raw
// value; a Whisper model's raw value is also its file name.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tolvane {

class TranscriptionModel {
public:
  enum class Case : unsigned char { parakeetV3, baseEN, smallEN, mediumEN, largeV3Turbo };
  static const TranscriptionModel parakeetV3, baseEN, smallEN, mediumEN, largeV3Turbo;

  constexpr explicit TranscriptionModel(Case value) : value_(value) {}
  constexpr Case value() const { return value_; }
  bool operator==(const TranscriptionModel&) const = default;

  // The model whose raw value is `raw` (letter case included), or nothing.
  static std::optional<TranscriptionModel> fromRawValue(std::string_view raw);

  std::string_view rawValue() const;
  std::string_view id() const { return rawValue(); }
  // The Whisper file name, resolved in the models folder; none for Parakeet.
  std::optional<std::string_view> whisperFile() const;
  bool isParakeet() const { return value_ == Case::parakeetV3; }
  // Recognizes more than English, so the language choice applies to it.
  bool isMultilingual() const { return value_ == Case::parakeetV3 || value_ == Case::largeV3Turbo; }
  bool coversEveryLanguage() const { return value_ == Case::largeV3Turbo; }
  std::string_view displayName() const;
  std::string_view setupName() const;
  std::string_view languageCoverage() const;
  std::string_view pickerNote() const;

  // Declaration order.
  static const std::array<TranscriptionModel, 5>& allCases();
  // The order in which the preferences offer the models.
  static const std::array<TranscriptionModel, 5>& selectableTiers();

private:
  Case value_;
};

inline constexpr TranscriptionModel TranscriptionModel::parakeetV3{Case::parakeetV3};
inline constexpr TranscriptionModel TranscriptionModel::baseEN{Case::baseEN};
inline constexpr TranscriptionModel TranscriptionModel::smallEN{Case::smallEN};
inline constexpr TranscriptionModel TranscriptionModel::mediumEN{Case::mediumEN};
inline constexpr TranscriptionModel TranscriptionModel::largeV3Turbo{Case::largeV3Turbo};

}  // namespace tolvane

template <>
struct std::hash<tolvane::TranscriptionModel> {
  std::size_t operator()(tolvane::TranscriptionModel model) const noexcept {
    return std::hash<std::string_view>()(model.rawValue());
  }
};

// Encoded as its raw value; decoding a string that names no model fails with
// nlohmann's other_error.
template <>
struct nlohmann::adl_serializer<tolvane::TranscriptionModel> {
  template <typename BasicJsonType>
  static void to_json(BasicJsonType& json, tolvane::TranscriptionModel model) {
    json = std::string(model.rawValue());
  }
  template <typename BasicJsonType>
  static tolvane::TranscriptionModel from_json(const BasicJsonType& json) {
    const auto raw = json.template get<std::string>();
    if (const auto model = tolvane::TranscriptionModel::fromRawValue(raw)) return *model;
    throw BasicJsonType::other_error::create(501, "no transcription model is named \"" + raw + "\"", &json);
  }
};
