/*
 * Decodes a voice-pack file of raw little-endian floats, checks the element count and hands out
 * one row split into two halves. load does the byte-level checks and decoding, while the
 * constructor enforces the count, so packs built directly from a vector are checked too.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizVoicePack.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tessaro {
namespace {

// 510 rows times 256 columns gives 130,560 floats; the count is computed in size_t.
constexpr std::size_t kValueCount =
    static_cast<std::size_t>(VoridiRizConstants::voicePackRows) * VoridiRizConstants::voicePackCols;

float littleEndianFloat(const char* bytes) {
  uint32_t bits = 0;
  // Assembles bytes from index 3 down to 0, so byte 0 lands lowest. For example, bytes 00 00 80 3F
  // give bits 0x3F800000, which is 1.0f, whatever the host byte order.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

VoridiRizVoicePack VoridiRizVoicePack::load(const std::filesystem::path& location) {
  std::error_code error;
  if (!std::filesystem::exists(location, error)) throw VoridiRizError::voicePackMissing(location);
  const std::string bytes = readFileContents(location);
  // A 10-byte file fails here. A file of whole floats but the wrong length passes this check and
  // fails in the constructor.
  if (bytes.size() % sizeof(float) != 0) {
    throw VoridiRizError::invalidVoicePack("file size " + std::to_string(bytes.size()) +
                                           " is not a multiple of sizeof(Float)=4");
  }
  std::vector<float> values(bytes.size() / sizeof(float));
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = littleEndianFloat(bytes.data() + i * sizeof(float));
  return VoridiRizVoicePack(std::move(values));
}

VoridiRizVoicePack::VoridiRizVoicePack(std::vector<float> storage) : storage_(std::move(storage)) {
  if (storage_.size() != kValueCount) {
    throw VoridiRizError::invalidVoicePack("expected " + std::to_string(kValueCount) + " fp32 elements, got " +
                                           std::to_string(storage_.size()));
  }
}

VoridiRizVoicePack::Slice VoridiRizVoicePack::slice(int phonemeCount) const {
  // Widened to int64_t so phonemeCount - 1 cannot overflow. A count of 1 maps to row 0, 0 or a
  // negative count also maps to row 0, and 600 clamps to row 509.
  const int64_t row = std::clamp<int64_t>(static_cast<int64_t>(phonemeCount) - 1, 0, VoridiRizConstants::voicePackRows - 1);
  const auto begin = storage_.begin() + row * VoridiRizConstants::voicePackCols;
  const int half = VoridiRizConstants::voicePackCols / 2;
  // With 256 columns, half is 128. Values 128–255 of the row become styleS and values 0–127 become
  // styleTimbre.
  return Slice{std::vector<float>(begin + half, begin + 2 * half), std::vector<float>(begin, begin + half)};
}

}  // namespace tessaro
