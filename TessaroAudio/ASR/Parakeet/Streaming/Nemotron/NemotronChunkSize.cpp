/*
 * Maps Nemotron chunk lengths to their enum cases, variant folder names and model repositories.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkSize.h"

namespace tessaro::NemotronChunkSizes {

std::optional<NemotronChunkSize> fromRawValue(std::int64_t milliseconds) {
  // A linear scan over the three cases, so only an exact millisecond match succeeds.
  for (NemotronChunkSize size : allCases)
    if (rawValue(size) == milliseconds) return size;
  return std::nullopt;
}

std::string subdirectory(NemotronChunkSize size) { return "nemotron_coreml_" + std::to_string(rawValue(size)) + "ms"; }

Repo repo(NemotronChunkSize size) {
  switch (size) {
    case NemotronChunkSize::ms2240: return Repo::nemotronStreaming2240;
    case NemotronChunkSize::ms1120: return Repo::nemotronStreaming1120;
    case NemotronChunkSize::ms560: return Repo::nemotronStreaming560;
  }
  // Reached only for a value outside the enum's cases, which falls back to the 2240 ms repository.
  return Repo::nemotronStreaming2240;
}

}  // namespace tessaro::NemotronChunkSizes
