#pragma once
// The two CTC acoustic models that spot custom-vocabulary terms in audio.

#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

enum class CtcModelVariant { ctc110m, ctc06b };

// In declaration order.
const std::array<CtcModelVariant, 2>& allCtcModelVariants();

// "ctc110m", "ctc06b".
std::string_view rawValue(CtcModelVariant variant);
// The variant with exactly this raw value (case-sensitive); nullopt otherwise.
std::optional<CtcModelVariant> ctcModelVariantFromRawValue(std::string_view text);

// "Parakeet CTC 110M (hybrid)", "Parakeet CTC 0.6B (pure)".
std::string_view displayName(CtcModelVariant variant);

// Repo::parakeetCtc110m, Repo::parakeetCtc06b.
Repo repo(CtcModelVariant variant);

}  // namespace tessaro
