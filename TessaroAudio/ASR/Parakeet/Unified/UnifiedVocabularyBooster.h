#pragma once
// What the Unified recognizers ask of a custom vocabulary: the number of its
// terms (for the log) and a rescoring of a finished transcript against the
// audio it came from. The package's booster is the vocabulary boosting
// session; callers with their own rescoring install another.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "platform/folders/Folders.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class UnifiedVocabularyBooster {
public:
  virtual ~UnifiedVocabularyBooster() = default;
  virtual std::size_t termCount() const = 0;
  // The rewritten transcript, or none when the booster declines. Token times
  // are seconds from the first of `audioSamples` (16 kHz mono). Never throws;
  // may block while acoustic models run, and may run on any thread.
  virtual std::optional<std::string> rescore(std::string_view text, const std::vector<TokenTiming>& tokenTimings,
                                             std::span<const float> audioSamples) const noexcept = 0;

  // A booster over a vocabulary boosting session built for `vocabulary` and
  // `ctcModels` with `config`, or the session's preset for streaming
  // recognizers when none is given. Throws the session's errors.
  static std::shared_ptr<const UnifiedVocabularyBooster> make(
      const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
      const std::optional<VocabularyRescorer::Config>& config,
      const platform::Folders& folders = platform::XdgFolders::shared());
};

}  // namespace tessaro
