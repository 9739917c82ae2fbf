/*
 * Builds a lookup from single phoneme characters to token ids out of a JSON object file, then
 * turns a phoneme string into an id sequence. load filters the file's members through idOf and a
 * one-character test into the map. encode splits its input into characters, checks the length and
 * looks each character up in that map.
 */
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVocab.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace tessaro {
namespace {

// Converts a JSON number to int32_t with a range check. Floats, strings and out-of-range integers
// give nullopt, e.g. 3.0 or 4294967296.
std::optional<int32_t> idOf(const nlohmann::json& value) {
  constexpr auto low = std::numeric_limits<int32_t>::min();
  constexpr auto high = std::numeric_limits<int32_t>::max();
  // nlohmann's is_number_integer is also true for unsigned values. This branch therefore runs
  // first and reads them as uint64_t, so an id above INT64_MAX cannot wrap to a negative.
  if (value.is_number_unsigned()) {
    const auto id = value.get<uint64_t>();
    return id <= static_cast<uint64_t>(high) ? std::optional<int32_t>(static_cast<int32_t>(id)) : std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto id = value.get<int64_t>();
    return id >= low && id <= high ? std::optional<int32_t>(static_cast<int32_t>(id)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

VoridiRizVocab VoridiRizVocab::load(const std::filesystem::path& location) {
  std::error_code error;
  if (!std::filesystem::exists(location, error)) throw VoridiRizError::vocabMissing(location);
  const nlohmann::json document = nlohmann::json::parse(readFileContents(location));
  if (!document.is_object()) throw VoridiRizError::vocabParseFailed(location, "expected top-level JSON object");
  std::unordered_map<std::string, int32_t> map;
  map.reserve(document.size());
  for (const auto& [name, value] : document.items()) {
    // Length is counted in user-perceived characters, so a character built from several code
    // points is kept, while "ab" or "" is dropped.
    if (MandarinText::characterCount(name) != 1) continue;
    if (const auto id = idOf(value)) map[name] = *id;
  }
  return VoridiRizVocab(std::move(map));
}

std::vector<int32_t> VoridiRizVocab::encode(std::string_view phonemes) const {
  const std::vector<std::string> characters = MandarinText::characters(phonemes);
  // The limit counts every character of the input, including those the map lacks and that are
  // skipped below.
  if (characters.size() > static_cast<std::size_t>(VoridiRizConstants::maxPhonemeLength)) {
    throw VoridiRizError::phonemeSequenceTooLong(static_cast<int64_t>(characters.size()));
  }
  // Starts with the begin token. With characters "a", "?" and "b", where "?" is unmapped, the
  // result is begin, id of a, id of b, end.
  std::vector<int32_t> ids{VoridiRizConstants::bosTokenId};
  ids.reserve(characters.size() + 2);
  for (const auto& character : characters) {
    const auto found = map_.find(character);
    if (found != map_.end()) ids.push_back(found->second);
  }
  ids.push_back(VoridiRizConstants::eosTokenId);
  return ids;
}

}  // namespace tessaro
