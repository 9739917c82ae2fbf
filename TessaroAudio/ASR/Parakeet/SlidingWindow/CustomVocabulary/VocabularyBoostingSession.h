#pragma once
// What a recognizer holds when the user has given it a custom vocabulary: the
// CTC keyword spotter over the CTC models and the rescorer over the
// vocabulary. For each finished transcript it runs the spotter over the same
// audio and lets the rescorer put vocabulary terms in place of misheard
// words where the CTC evidence favours them.
//
// An immutable value: rescore() may run on any thread at once; it blocks the
// calling thread while the CTC models run.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"
#include "platform/folders/Folders.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessaro {

class VocabularyBoostingSession {
public:
  // Seconds of audio around a span whose CTC evidence is compared.
  static constexpr double marginSeconds = 0.5;

  // Builds the spotter (its blank follows the models' last CTC token) and
  // the rescorer with the tokenizer of the models' variant from its default
  // folder under `folders`, and `config` or else the rescorer's default.
  // Throws AsrModelsError.loadingFailed naming that folder when the models'
  // CTC vocabulary is empty (no blank can be placed), and the tokenizer's
  // load errors.
  VocabularyBoostingSession(CustomVocabularyContext vocabulary, const CtcModels& ctcModels,
                            std::optional<VocabularyRescorer::Config> config = std::nullopt,
                            const platform::Folders& folders = platform::XdgFolders::shared());

  // The transcript rewritten with vocabulary terms, or nullopt when there is
  // nothing to do (no token timings, no audio, no CTC frames), the spotter
  // fails (logged as a warning), or nothing changed: the caller then keeps
  // its transcript. Token times are seconds from the start of `audioSamples`
  // (16 kHz mono). Never throws.
  std::optional<VocabularyRescorer::RescoreOutput> rescore(std::string_view text,
                                                           const std::vector<TokenTiming>& tokenTimings,
                                                           std::span<const float> audioSamples) const noexcept;

  const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
  const VocabularyRescorer& rescorer() const { return rescorer_; }
  const ContextBiasingConstants::VocabSizeConfig& vocabSizeConfig() const { return vocabSizeConfig_; }
  // The similarity every rescoring asks: the larger of the vocabulary's own
  // floor (ignored when not a number) and the size tier's.
  float minimumSimilarity() const;

  // The preset the streaming recognizers pass when their caller gives none:
  // the rescorer's default with the rescue floors fixed at 0.3 (one word)
  // and 0.5 (several words). Read from the process environment once.
  static const VocabularyRescorer::Config& itnDefaultConfig();
  static VocabularyRescorer::Config itnConfig(const platform::Environment& environment);

  // Category "VocabBoosting".
  static const AppLogger& logger();

private:
  CustomVocabularyContext vocabulary_;
  CtcKeywordSpotter spotter_;
  ContextBiasingConstants::VocabSizeConfig vocabSizeConfig_;
  VocabularyRescorer rescorer_;
};

}  // namespace tessaro
