#pragma once
// Element types of multi-arrays. The raw values are the runtime's own and are
// what messages print when they show a type as a number (65568 for float32).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::ml {

enum class DataType : int32_t {
  float16 = 0x10000 | 16,  // 65552, IEEE 754 binary16 stored as its 16-bit pattern (uint16_t)
  float32 = 0x10000 | 32,  // 65568
  float64 = 0x10000 | 64,  // 65600
  int32 = 0x20000 | 32,    // 131104
  int8 = 0x20000 | 8,      // 131080
};

constexpr int32_t rawValue(DataType type) { return static_cast<int32_t>(type); }
std::optional<DataType> dataTypeFromRaw(int32_t raw);

// Bytes per element: 2, 4, 8, 4, 1.
constexpr std::size_t elementSize(DataType type) {
  switch (type) {
    case DataType::float16: return 2;
    case DataType::float32: return 4;
    case DataType::float64: return 8;
    case DataType::int32: return 4;
    case DataType::int8: return 1;
  }
  return 4;
}

// "float16", "float32", "float64", "int32", "int8": the printed form of a type
// and its spelling in model manifests.
std::string_view dataTypeName(DataType type);
std::optional<DataType> dataTypeFromName(std::string_view name);

}  // namespace platform::ml
