#pragma once
// The three chunk lengths the English cache-aware Nemotron model is published
// in, each in its own model repository. The value of a case is its chunk
// length in milliseconds.

#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessaro {

enum class NemotronChunkSize : std::int64_t { ms2240 = 2240, ms1120 = 1120, ms560 = 560 };

namespace NemotronChunkSizes {

inline constexpr std::array<NemotronChunkSize, 3> allCases{NemotronChunkSize::ms2240, NemotronChunkSize::ms1120,
                                                           NemotronChunkSize::ms560};

constexpr std::int64_t rawValue(NemotronChunkSize size) { return static_cast<std::int64_t>(size); }
// The case of exactly 2240, 1120 or 560; nullopt for anything else.
std::optional<NemotronChunkSize> fromRawValue(std::int64_t milliseconds);
// "nemotron_coreml_<ms>ms": the repository's variant folder.
std::string subdirectory(NemotronChunkSize size);
Repo repo(NemotronChunkSize size);

}  // namespace NemotronChunkSizes

}  // namespace tessaro
