// Reading a model set's vocabulary file into the token map.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/Shared/Download/DomainError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// A decimal id: an optional sign, then digits only, within 64 bits.
std::optional<int64_t> decimalId(std::string_view key) {
  // Accepts one leading sign, then digits only: "+12" gives 12, while "", "-", "1.5" and " 7" give
  // nothing.
  bool negative = false;
  if (!key.empty() && (key.front() == '+' || key.front() == '-')) {
    negative = key.front() == '-';
    key.remove_prefix(1);
  }
  if (key.empty()) return std::nullopt;
  // The digit check rejects anything from_chars would stop at. The end-pointer test below still
  // catches a value too large for 64 bits.
  for (char c : key)
    if (c < '0' || c > '9') return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), magnitude);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  constexpr auto maximum = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) {
    // Negative values may reach one more than int64 max. Negating that magnitude as a signed value
    // would overflow, so "-9223372036854775808" maps straight to the minimum.
    if (magnitude > maximum + 1) return std::nullopt;
    return magnitude == maximum + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  }
  if (magnitude > maximum) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Reads the whole file as raw bytes. bad() after the read separates an I/O failure from a normal
// end of file.
std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("The file could not be opened for reading.");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("The file could not be read.");
  return bytes;
}

// Parse errors from nlohmann::json propagate as they are; loadVocabulary turns them into
// "Vocabulary parsing failed".
TokenVocabulary parseVocabulary(const std::string& bytes) {
  const nlohmann::json document = nlohmann::json::parse(bytes);
  if (!document.is_array() && !document.is_object())
    throw std::runtime_error("The vocabulary's top level is neither an array nor an object.");
  const auto unexpected = [] { return AsrModelsError::loadingFailed("Vocabulary file has unexpected format"); };

  TokenVocabulary vocabulary;
  // In an array, the position is the id: ["a","b"] gives 0→"a" and 1→"b". Any non-string element
  // throws "unexpected format".
  if (document.is_array()) {
    for (std::size_t id = 0; id < document.size(); ++id) {
      if (!document[id].is_string()) throw unexpected();
      vocabulary[static_cast<int>(id)] = document[id].get<std::string>();
    }
    return vocabulary;
  }
  // Every value is checked before any is stored, so one non-string value rejects the whole object
  // even when its key is not an id.
  for (const auto& [key, value] : document.items())
    if (!value.is_string()) throw unexpected();
  for (const auto& [key, value] : document.items()) {
    const auto id = decimalId(key);
    // Token ids of the decoders are 32-bit; a key outside that range can name
    // no token and is skipped like any other non-id key.
    if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max()) continue;
    vocabulary[static_cast<int>(*id)] = value.get<std::string>();
  }
  return vocabulary;
}

}  // namespace

TokenVocabulary AsrModels::loadVocabulary(const fs::path& folder, AsrModelVersion version) {
  const std::string fileName(AsrModelFiles::vocabulary(version));
  const fs::path file = modelFolder(folder, version) / fileName;
  // An error while checking existence counts as missing and leads to modelNotFound.
  std::error_code missing;
  if (!fs::exists(file, missing)) {
    logger().warning("Vocabulary file not found at " + file.string() +
                     ". Please ensure the vocab file is downloaded with the models.");
    throw AsrModelsError::modelNotFound(fileName, file);
  }
  TokenVocabulary vocabulary;
  try {
    vocabulary = parseVocabulary(readWhole(file));
  } catch (const AsrModelsError&) {
    throw;
  } catch (...) {
    logger().error("Failed to load or parse vocabulary file at " + file.string() + ": " +
                   describe(std::current_exception()));
    throw AsrModelsError::loadingFailed("Vocabulary parsing failed");
  }
  logger().info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " + file.string());
  return vocabulary;
}

}  // namespace tessaro
