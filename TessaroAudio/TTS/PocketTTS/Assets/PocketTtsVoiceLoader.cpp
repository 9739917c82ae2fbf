// Voice snapshots: for every transformer layer i the tensors
// "transformer.layers.<i>.self_attn/cache" (F32, [2, 1, T, 16, 64]) and
// "transformer.layers.<i>.self_attn/offset" (I64, [1]).

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsFileBytes.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using LoadError = PocketTtsConstantsLoader::LoadError;
using Tensor = PocketTtsConstantsLoader::SafetensorsTensor;

const AppLogger& voiceLoaderLogger() {
  static const AppLogger instance("PocketTtsConstantsLoader");
  return instance;
}

}  // namespace

// Accented letters stay; spaces, dots, slashes and hyphens go.
std::string PocketTtsConstantsLoader::sanitizedVoiceName(std::string_view name) {
  // Keeps only user-perceived characters, taken from the root-locale character break iterator,
  // whose first code point is '_' or a Unicode letter or number. The whole cluster is copied, so
  // an "e" followed by a combining accent survives as one unit. Example: "my voice.v2" becomes
  // "myvoicev2". If the iterator cannot be created the result is empty, and loadVoice rejects
  // that.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::string kept;
  if (U_FAILURE(status)) return kept;
  characters->setText(text);
  // start and end bound one cluster at a time; the loop ends when next() returns DONE.
  for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
       start = end, end = characters->next()) {
    const UChar32 first = text.char32At(start);
    if (first == '_' || (U_GET_GC_MASK(first) & (U_GC_L_MASK | U_GC_N_MASK))) {
      text.tempSubStringBetween(start, end).toUTF8String(kept);
    }
  }
  return kept;
}

namespace {

// A layer index as written: an optional sign, then decimal digits only; nullopt otherwise or when it does not fit.
std::optional<int64_t> layerIndex(std::string_view text) {
  // Examples: "+7" gives 7, "-3" gives -3, "007" gives 7; "", "+" and "1a" give nullopt. Negative
  // indices parse here but fail the later check that layers start at 0.
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checks that value * 10 + digit stays within the int64 maximum before computing it, so the
    // multiplication can never overflow.
    if (value > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Formats a shape or index list for error messages. For example {2, 1, 512} becomes "[2, 1, 512]"
// and an empty list becomes "[]".
std::string listText(const std::vector<int64_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
  return text + "]";
}

// Element count of a shape, or nullopt for a negative extent or a product past int64.
std::optional<int64_t> elementCount(const std::vector<int64_t>& shape) {
  // An empty shape counts 1 element. A zero extent makes the product 0 and skips the division
  // guard for every later extent.
  int64_t count = 1;
  for (int64_t extent : shape) {
    if (extent < 0) return std::nullopt;
    if (extent != 0 && count > std::numeric_limits<int64_t>::max() / extent) return std::nullopt;
    count *= extent;
  }
  return count;
}

}  // namespace

// Resolves the name to packFolder/constants_bin/<sanitized>.safetensors. Two names that sanitize
// to the same text load the same file.
PocketTtsVoiceData PocketTtsConstantsLoader::loadVoice(std::string_view name, const fs::path& packFolder) {
  const std::string sanitized = sanitizedVoiceName(name);
  if (sanitized.empty()) throw LoadError::fileNotFound("invalid voice name: " + std::string(name));
  const fs::path file = packFolder / "constants_bin" / (sanitized + ".safetensors");
  // Reports fileNotFound with the file name when the voice is absent.
  if (!fs::exists(file)) throw LoadError::fileNotFound(sanitized + ".safetensors");
  PocketTtsVoiceData voice;
  voice.cacheSnapshot = loadVoiceSnapshot(file, sanitized);
  voiceLoaderLogger().info("Loaded PocketTTS voice '" + sanitized + "' from safetensors (" +
                std::to_string(voice.cacheSnapshot->layers.size()) + " layers, seq=" +
                std::to_string(voice.cacheSnapshot->cacheSeqLen) + ")");
  return voice;
}

// Parses every tensor, files each layer's cache and offset by index, and validates indices,
// shapes, dtypes and sizes. Only then does it copy the floats and offsets out in layer order.
PocketTtsVoiceCacheSnapshot PocketTtsConstantsLoader::loadVoiceSnapshot(const fs::path& file,
                                                                         const std::string& voiceName) {
  const auto content = readPocketTtsFileBytes(file);
  const auto tensors = parseSafetensors(content, voiceName);
  const std::string prefix = voiceName + ".safetensors: ";

  constexpr std::string_view layersPrefix = "transformer.layers.";
  // std::map keeps indices ascending, which the index lists below rely on. Each value keeps the
  // tensor's name for the duplicate message and a pointer into the local tensors, which outlives
  // the loop.
  std::map<int64_t, std::pair<std::string, const Tensor*>> caches;
  std::map<int64_t, std::pair<std::string, const Tensor*>> offsets;
  for (const auto& [name, tensor] : tensors) {
    if (!name.starts_with(layersPrefix)) continue;
    const std::string_view rest = std::string_view(name).substr(layersPrefix.size());
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) continue;
    const auto index = layerIndex(rest.substr(0, dot));
    if (!index) continue;
    // role keeps its leading dot. "transformer.layers.3.self_attn/cache" yields index text "3" and
    // role ".self_attn/cache"; names with any other role are ignored.
    const std::string_view role = rest.substr(dot);
    auto* slot = role == ".self_attn/cache" ? &caches : role == ".self_attn/offset" ? &offsets : nullptr;
    if (!slot) continue;
    // "1", "01" and "+1" all read as layer 1: two such names make the file ambiguous.
    const auto [existing, added] = slot->emplace(*index, std::pair{name, &tensor});
    if (!added) {
      throw LoadError::malformed(prefix + "two entries for layer " + std::to_string(*index) + " ('" +
                                 existing->second.first + "', '" + name + "')");
    }
  }
  // A file with no cache tensors at all is reported as expecting at least 1 and finding 0.
  if (caches.empty()) {
    throw LoadError::invalidSize(prefix + "no transformer.layers.*.self_attn/cache entries", 1, 0);
  }
  std::vector<int64_t> cacheIndices;
  std::vector<int64_t> offsetIndices;
  for (const auto& entry : caches) cacheIndices.push_back(entry.first);
  for (const auto& entry : offsets) offsetIndices.push_back(entry.first);
  // Equal sorted lists mean every cache layer has an offset and every offset has a cache.
  if (cacheIndices != offsetIndices) {
    throw LoadError::malformed(prefix + "cache/offset layer indices differ (caches: " + listText(cacheIndices) +
                               ", offsets: " + listText(offsetIndices) + ")");
  }
  // The indices are sorted and unique, so the one at position p must equal p. For example {0, 1,
  // 3} fails at position 2, where 2 is expected and 3 is found; negative indices fail at position
  // 0.
  for (std::size_t position = 0; position < cacheIndices.size(); ++position) {
    if (cacheIndices[position] != int64_t(position)) {
      throw LoadError::invalidSize(prefix + "layer indices not contiguous (gap at " + std::to_string(position) + ")",
                                   int64_t(position), cacheIndices[position]);
    }
  }

  // Layer 0 exists after the contiguity check. Its shape is the reference that every other layer
  // must match exactly.
  const std::vector<int64_t>& reference = caches.at(0).second->shape;
  if (reference.size() != 5 || reference[0] != 2 || reference[1] != 1 || reference[3] != 16 || reference[4] != 64) {
    throw LoadError::malformed(prefix + "unexpected cache shape " + listText(reference));
  }
  // The sequence length reference[2] must fit an int for cacheSeqLen. Example: T = 100 gives 2 * 1
  // * 100 * 16 * 64 = 204800 floats, or 819200 bytes.
  const auto referenceCount = elementCount(reference);
  if (!referenceCount || reference[2] > std::numeric_limits<int>::max()) {
    throw LoadError::malformed(prefix + "unexpected cache shape " + listText(reference));
  }

  PocketTtsVoiceCacheSnapshot snapshot;
  snapshot.cacheSeqLen = int(reference[2]);
  for (std::size_t layer = 0; layer < cacheIndices.size(); ++layer) {
    const std::string at = std::to_string(layer);
    const Tensor& cache = *caches.at(int64_t(layer)).second;
    if (cache.shape != reference) {
      throw LoadError::malformed(prefix + "cache shape mismatch at layer " + at + " (" + listText(cache.shape) +
                                 " vs " + listText(reference) + ")");
    }
    if (cache.dtype != "F32") {
      throw LoadError::malformed(prefix + "layer " + at + " cache dtype " + cache.dtype + " (want F32)");
    }
    // The cache is copied whole into the model: its bytes must be exactly its shape's floats.
    if (cache.byteCount != *referenceCount * 4) {
      throw LoadError::invalidSize(prefix + "layer " + at + " cache byte count does not match its shape",
                                   *referenceCount * 4, cache.byteCount);
    }
    PocketTtsVoiceCacheSnapshot::LayerCache entry;
    // byteCount / 4 equals the reference element count here, because of the check above.
    entry.cache = littleEndianFloats(content.data() + cache.byteOffset, std::size_t(cache.byteCount / 4));
    const Tensor& offset = *offsets.at(int64_t(layer)).second;
    if (offset.dtype != "I64" || offset.shape != std::vector<int64_t>{1}) {
      throw LoadError::malformed(prefix + "layer " + at + " offset shape/dtype unexpected (" +
                                 listText(offset.shape) + ", " + offset.dtype + ")");
    }
    // Only the first 8 bytes are read; any further bytes are ignored.
    if (offset.byteCount < 8) {
      throw LoadError::invalidSize(prefix + "layer " + at + " offset holds fewer than 8 bytes", 8, offset.byteCount);
    }
    uint64_t raw = 0;
    // Little-endian: byte i supplies bits 8i to 8i + 7, so the bytes 05 01 00 00 00 00 00 00 give
    // 261.
    for (int i = 0; i < 8; ++i) raw |= uint64_t(content[std::size_t(offset.byteOffset + i)]) << (8 * i);
    // The 64 bits are reinterpreted as a signed two's-complement value.
    entry.offset = int64_t(raw);
    snapshot.layers.push_back(std::move(entry));
  }
  return snapshot;
}

}  // namespace tessaro
