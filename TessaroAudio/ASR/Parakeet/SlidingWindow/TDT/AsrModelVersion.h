#pragma once
// The Parakeet transducer generations the package can load, with what
// decoding needs of each and where each keeps its files.

#include "TessaroAudio/ModelNames/ParakeetEncoderPrecision.h"
#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

// Declaration order is the order of allAsrModelVersions().
enum class AsrModelVersion { v2, v3, tdtCtc110m, tdtJa };

inline constexpr std::array<AsrModelVersion, 4> allAsrModelVersions{
    AsrModelVersion::v2, AsrModelVersion::v3, AsrModelVersion::tdtCtc110m, AsrModelVersion::tdtJa};

// "v2", "v3", "tdtCtc110m", "tdtJa".
std::string_view caseName(AsrModelVersion version);

// Layers of the prediction network's recurrent state: 1 for tdtCtc110m, else 2.
int64_t decoderLayers(AsrModelVersion version);
// Values per encoder output frame: 512 for tdtCtc110m, else 1024.
int64_t encoderHiddenSize(AsrModelVersion version);
// The blank token: 1024 (v2, tdtCtc110m), 8192 (v3), 3072 (tdtJa).
int64_t blankId(AsrModelVersion version);
// True when the preprocessor model also computes the encoder output, so the
// set has no encoder model (tdtCtc110m only).
bool hasFusedEncoder(AsrModelVersion version);

// The files of each version, all inside the version's model folder.
namespace AsrModelFiles {

// The repository holding the version's files; its folder name names the
// version's model folder.
Repo repository(AsrModelVersion version);
// The hub variant: the precision's raw value for v3, none for the others.
std::optional<std::string_view> variant(AsrModelVersion version, ParakeetEncoderPrecision precision);

std::string_view preprocessor(AsrModelVersion version);
// The encoder file (the precision matters for v3 only); none for a fused set.
std::optional<std::string_view> encoder(AsrModelVersion version, ParakeetEncoderPrecision precision);
std::string_view decoder(AsrModelVersion version);
std::string_view joint(AsrModelVersion version);
// "vocab.json" for tdtJa, "parakeet_vocab.json" otherwise.
std::string_view vocabulary(AsrModelVersion version);

}  // namespace AsrModelFiles

}  // namespace tessaro
