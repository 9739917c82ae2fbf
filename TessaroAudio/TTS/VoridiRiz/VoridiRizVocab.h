#pragma once
// The Kokoro model's symbol table: one phoneme character (a user-perceived
// character) to its token id, read from "vocab.json", a JSON object of
// one-character names and integer ids. Members that do not fit (longer or
// empty names, values that are not integers or do not fit 32 bits) are
// skipped without a report.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class VoridiRizVocab {
 public:
  explicit VoridiRizVocab(std::unordered_map<std::string, int32_t> map) : map_(std::move(map)) {}

  // Throws VoridiRizError::vocabMissing (no file), vocabParseFailed (top
  // level not an object); read errors (std::system_error) and JSON errors
  // (nlohmann::json::parse_error) pass through.
  static VoridiRizVocab load(const std::filesystem::path& location);

  // Id 0, the ids of the characters the map holds (others skipped), id 0.
  // Throws VoridiRizError::phonemeSequenceTooLong above 510 characters.
  std::vector<int32_t> encode(std::string_view phonemes) const;

  const std::unordered_map<std::string, int32_t>& map() const { return map_; }

 private:
  std::unordered_map<std::string, int32_t> map_;
};

}  // namespace tessaro
