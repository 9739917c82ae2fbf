#pragma once
// Writes the Mandarin front end's binary files for tests: pinyin
// dictionaries and jieba tables, record by record, faults included.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::testing {

class MandarinBinaryWriter {
 public:
  MandarinBinaryWriter& u8(uint8_t value) {
    bytes_ += char(value);
    return *this;
  }
  MandarinBinaryWriter& u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }
  MandarinBinaryWriter& u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
  MandarinBinaryWriter& f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }
  MandarinBinaryWriter& raw(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  // A reading: its length byte, then its bytes.
  MandarinBinaryWriter& reading(const std::string& text) { return u8(uint8_t(text.size())).raw(text); }

  // One record of "pinyin_single.bin".
  MandarinBinaryWriter& single(uint32_t scalar, const std::vector<std::string>& readings) {
    u32(scalar).u8(uint8_t(readings.size()));
    for (const auto& r : readings) reading(r);
    return *this;
  }
  // One record of "pinyin_phrases.bin".
  MandarinBinaryWriter& phrase(const std::string& key, const std::vector<std::string>& readings) {
    u16(uint16_t(key.size())).raw(key).u8(uint8_t(readings.size()));
    for (const auto& r : readings) reading(r);
    return *this;
  }
  // One record of "jieba_hmm_emit.bin".
  MandarinBinaryWriter& emit(uint32_t scalar, float b, float m, float e, float s) {
    return u32(scalar).f32(b).f32(m).f32(e).f32(s);
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace tessaro::testing
