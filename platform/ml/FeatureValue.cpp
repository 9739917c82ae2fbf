/*
 * Converts feature types to and from their names and tells which kind of value a FeatureValue
 * holds from the position of the active alternative in its variant.
 */
#include "platform/ml/FeatureValue.h"

namespace platform::ml {

std::string_view featureTypeName(FeatureType type) {
  switch (type) {
    case FeatureType::int64: return "int64";
    case FeatureType::float64: return "float64";
    case FeatureType::string: return "string";
    case FeatureType::multiArray: return "multiArray";
  }
  return "unknown";
}

std::optional<FeatureType> featureTypeFromName(std::string_view name) {
  // Each enumerator is tried against its own name, so every name featureTypeName returns parses
  // back to the same type, and any other text gives nullopt.
  for (FeatureType type : {FeatureType::int64, FeatureType::float64, FeatureType::string, FeatureType::multiArray}) {
    if (featureTypeName(type) == name) return type;
  }
  return std::nullopt;
}

FeatureType FeatureValue::type() const {
  // The cases follow the order of the Value alternatives (int64_t, double, string, MultiArray), so
  // reordering that variant means reordering these cases.
  switch (value_.index()) {
    case 0: return FeatureType::int64;
    case 1: return FeatureType::float64;
    case 2: return FeatureType::string;
    default: return FeatureType::multiArray;
  }
}

std::optional<int64_t> FeatureValue::int64Value() const {
  if (const auto* value = std::get_if<int64_t>(&value_)) return *value;
  return std::nullopt;
}

std::optional<double> FeatureValue::float64Value() const {
  if (const auto* value = std::get_if<double>(&value_)) return *value;
  return std::nullopt;
}

}  // namespace platform::ml
