#pragma once
// Writes safetensors files for tests: tensors laid out back to back after a
// JSON header, or any header text a test wants to try.

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

struct SafetensorsEntry {
  std::string name;
  std::string dtype;
  std::vector<int64_t> shape;
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> floatBytes(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

inline std::vector<uint8_t> int64Bytes(int64_t value) {
  std::vector<uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[std::size_t(i)] = uint8_t(uint64_t(value) >> (8 * i));
  return bytes;
}

// The 8-byte length, the header text as given, then the data area.
inline std::vector<uint8_t> safetensorsWithHeader(const std::string& header, const std::vector<uint8_t>& data = {},
                                                  std::optional<uint64_t> declaredLength = std::nullopt) {
  const uint64_t length = declaredLength.value_or(header.size());
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(length >> (8 * i)));
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

inline std::vector<uint8_t> safetensorsBytes(const std::vector<SafetensorsEntry>& entries,
                                             const nlohmann::json& metadata = nullptr) {
  nlohmann::json header = nlohmann::json::object();
  std::vector<uint8_t> data;
  for (const auto& entry : entries) {
    header[entry.name] = {{"dtype", entry.dtype},
                          {"shape", entry.shape},
                          {"data_offsets", {data.size(), data.size() + entry.data.size()}}};
    data.insert(data.end(), entry.data.begin(), entry.data.end());
  }
  if (!metadata.is_null()) header["__metadata__"] = metadata;
  return safetensorsWithHeader(header.dump(), data);
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The two tensors of layer `index` of a voice snapshot with cache length `positions`;
// cache values count up from `first`.
inline std::vector<SafetensorsEntry> snapshotLayer(int index, int64_t positions, int64_t offset, float first = 0.0f) {
  std::vector<float> cache(std::size_t(2 * positions * 16 * 64));
  for (std::size_t i = 0; i < cache.size(); ++i) cache[i] = first + float(i);
  const std::string base = "transformer.layers." + std::to_string(index) + ".self_attn/";
  return {{base + "cache", "F32", {2, 1, positions, 16, 64}, floatBytes(cache)},
          {base + "offset", "I64", {1}, int64Bytes(offset)}};
}

}  // namespace tessaro::test
