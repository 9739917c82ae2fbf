#pragma once
// Writes SentencePiece model bytes for tests: protocol-buffer fields built by
// hand, so that a test can also write what a correct writer never would.

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::test {

using Bytes = std::vector<uint8_t>;

inline Bytes varintBytes(uint64_t value) {
  Bytes out;
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.push_back(byte);
  } while (value);
  return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes keyBytes(uint64_t field, uint64_t wireType) { return varintBytes(field * 8 + wireType); }

inline Bytes lengthDelimited(uint64_t field, const Bytes& payload) {
  return keyBytes(field, 2) + varintBytes(payload.size()) + payload;
}

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes scoreField(float score) {
  const auto raw = std::bit_cast<uint32_t>(score);
  return keyBytes(2, 5) + Bytes{uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24)};
}

// One vocabulary entry as a top-level field 1: text, score and a type field (3) as real models have.
inline Bytes pieceEntry(const std::string& text, float score, uint64_t type = 1) {
  return lengthDelimited(1, lengthDelimited(1, textBytes(text)) + scoreField(score) + keyBytes(3, 0) +
                                varintBytes(type));
}

inline Bytes modelBytes(const std::vector<std::pair<std::string, float>>& pieces) {
  Bytes out;
  for (const auto& [text, score] : pieces) out = out + pieceEntry(text, score);
  return out;
}

}  // namespace tessaro::test
