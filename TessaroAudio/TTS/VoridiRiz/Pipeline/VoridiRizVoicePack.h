#pragma once
// One speaker's style vectors: 510 rows of 256 floats, row r serving an
// utterance of r + 1 phonemes; the first 128 values of a row are the timbre
// half, the last 128 the style half. On disk a headerless file of exactly
// 522,240 bytes of little-endian 32-bit floats.

#include <filesystem>
#include <vector>

namespace tessaro {

class VoridiRizVoicePack {
 public:
  struct Slice {
    std::vector<float> styleS;       // second half of the row
    std::vector<float> styleTimbre;  // first half of the row
  };

  // Throws VoridiRizError::voicePackMissing for no file, invalidVoicePack for
  // a size that is not whole floats or a wrong count; read errors pass through.
  static VoridiRizVoicePack load(const std::filesystem::path& location);
  // Throws VoridiRizError::invalidVoicePack unless `storage` holds 130560 values.
  explicit VoridiRizVoicePack(std::vector<float> storage);

  // The row for `phonemeCount` phonemes, clamped to the first and last rows.
  Slice slice(int phonemeCount) const;

  const std::vector<float>& storage() const { return storage_; }

 private:
  std::vector<float> storage_;
};

}  // namespace tessaro
