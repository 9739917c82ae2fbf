#pragma once
// Every file name of the speech package's model sets, by family, and the
// entries each repository's folder must hold.

#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/ModelNames/DiarizerModelNames.h"
#include "TessaroAudio/ModelNames/G2PModelNames.h"
#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/ParakeetEncoderPrecision.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/ModelNames/SortformerModelNames.h"
#include "TessaroAudio/ModelNames/TtsModelNames.h"
#include "TessaroAudio/ModelNames/VadModelNames.h"

#include <optional>
#include <string_view>

namespace tessaro::ModelNames {

// The entries `repo`'s model folder must hold: what the hub download fetches
// and the cache check looks for. `variant` picks among a family's file sets
// (an encoder precision, a bucket, a diarizer model); comparisons with it are
// exact and case-sensitive, and an unknown variant falls back to the family's
// default set. The LuxTTS set without a variant reads its default variant
// from `environment`.
ModelFileSet getRequiredModelNames(Repo repo, std::optional<std::string_view> variant = std::nullopt,
                                   const platform::Environment& environment = platform::ProcessEnvironment::shared());

}  // namespace tessaro::ModelNames
