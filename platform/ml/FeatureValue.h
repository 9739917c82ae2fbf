#pragma once
// One named value handed to or returned by a model: a multi-array, an
// integer, a double or a string.

#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::ml {

enum class FeatureType { int64, float64, string, multiArray };

std::string_view featureTypeName(FeatureType type);  // "int64", "float64", "string", "multiArray"
std::optional<FeatureType> featureTypeFromName(std::string_view name);

class FeatureValue {
public:
  // Wraps the array itself (the same elements, not a copy).
  FeatureValue(MultiArray array) : value_(std::move(array)) {}  // NOLINT: implicit on purpose
  static FeatureValue int64(int64_t value) { return FeatureValue(Value(value)); }
  static FeatureValue float64(double value) { return FeatureValue(Value(value)); }
  static FeatureValue string(std::string value) { return FeatureValue(Value(std::move(value))); }

  FeatureType type() const;
  // The wrapped array, or null when the value holds something else.
  const MultiArray* multiArray() const { return std::get_if<MultiArray>(&value_); }
  std::optional<int64_t> int64Value() const;
  std::optional<double> float64Value() const;
  const std::string* stringValue() const { return std::get_if<std::string>(&value_); }

private:
  using Value = std::variant<int64_t, double, std::string, MultiArray>;
  explicit FeatureValue(Value value) : value_(std::move(value)) {}
  Value value_;
};

}  // namespace platform::ml
