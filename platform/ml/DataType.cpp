#include "platform/ml/DataType.h"

#include <array>
#include <utility>

namespace platform::ml {
namespace {

constexpr std::array<std::pair<DataType, std::string_view>, 5> kNames{{
    {DataType::float16, "float16"},
    {DataType::float32, "float32"},
    {DataType::float64, "float64"},
    {DataType::int32, "int32"},
    {DataType::int8, "int8"},
}};

}  // namespace

std::optional<DataType> dataTypeFromRaw(int32_t raw) {
  for (const auto& [type, name] : kNames) {
    if (rawValue(type) == raw) return type;
  }
  return std::nullopt;
}

std::string_view dataTypeName(DataType type) {
  for (const auto& [candidate, name] : kNames) {
    if (candidate == type) return name;
  }
  return "unknown";
}

std::optional<DataType> dataTypeFromName(std::string_view text) {
  for (const auto& [type, name] : kNames) {
    if (name == text) return type;
  }
  return std::nullopt;
}

}  // namespace platform::ml
