/*
 * Rewrites a finished transcript with terms from a custom vocabulary, using the CTC keyword
 * spotter as evidence and the rescorer to choose replacements. The constructor builds the spotter
 * first, then takes a size-tier config from the number of terms, then builds the rescorer over the
 * spotter and the vocabulary. rescore() runs the spotter over the audio to get per-frame
 * log-probabilities and passes them to the rescorer, together with the tier's weight, the fixed
 * margin and the combined similarity floor. Every failure in rescore() is logged and becomes
 * nullopt, so the caller keeps its own transcript.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/VocabularyBoostingSession.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/Shared/Download/DomainError.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// The blank follows the last CTC token. With no tokens it would take id 0,
// the id of a real token, and every score would be wrong.
CtcKeywordSpotter spotterOver(const CtcModels& models, const platform::Folders& folders) {
  // The empty case is rejected before any spotter exists, and the message names the variant's
  // default cache folder.
  if (models.vocabulary.empty())
    throw AsrModelsError::loadingFailed("the CTC vocabulary (vocab.json) of " +
                                        CtcModels::defaultCacheDirectory(models.variant, folders).string() +
                                        " has no tokens");
  // The token count is passed as the blank id, so a vocabulary of 1024 tokens gives the blank id
  // 1024.
  return CtcKeywordSpotter(models, static_cast<std::int64_t>(models.vocabulary.size()));
}

}  // namespace

// Members initialise in their declared order: vocabulary_, spotter_, vocabSizeConfig_, rescorer_.
// So vocabulary_ already holds the moved-in context when the tier and the rescorer read it, and
// spotter_ exists before the rescorer is given it. Reordering the fields in the header would break
// this.
VocabularyBoostingSession::VocabularyBoostingSession(CustomVocabularyContext vocabulary, const CtcModels& ctcModels,
                                                     std::optional<VocabularyRescorer::Config> config,
                                                     const platform::Folders& folders)
    : vocabulary_(std::move(vocabulary)),
      spotter_(spotterOver(ctcModels, folders)),
      vocabSizeConfig_(
          ContextBiasingConstants::rescorerConfig(static_cast<std::int64_t>(vocabulary_.terms().size()))),
      rescorer_(VocabularyRescorer::create(spotter_, vocabulary_,
                                           config.value_or(VocabularyRescorer::Config::defaultConfig()),
                                           CtcModels::defaultCacheDirectory(ctcModels.variant, folders), folders)) {}

// The result is the stricter floor: a vocabulary floor of 0.6 against a tier floor of 0.7 gives
// 0.7.
float VocabularyBoostingSession::minimumSimilarity() const {
  const float vocabularyFloor = vocabulary_.minSimilarity();
  // NaN is tested first because std::max(NaN, x) returns its first argument, which would pass NaN
  // on to the rescorer.
  if (std::isnan(vocabularyFloor)) return vocabSizeConfig_.minSimilarity;
  return std::max(vocabularyFloor, vocabSizeConfig_.minSimilarity);
}

// A function-local static is built once on first call, even when threads race, and is shared by
// all sessions.
const AppLogger& VocabularyBoostingSession::logger() {
  static const AppLogger instance("VocabBoosting");
  return instance;
}

VocabularyRescorer::Config VocabularyBoostingSession::itnConfig(const platform::Environment& environment) {
  VocabularyRescorer::Config config = VocabularyRescorer::Config::fromEnvironment(environment);
  // Only the two rescue floors are overridden, so the environment still sets every other field but
  // cannot change these.
  config.spotterRescueMinSimilarity = 0.3f;
  config.spotterRescueMultiWordMinSimilarity = 0.5f;
  return config;
}

const VocabularyRescorer::Config& VocabularyBoostingSession::itnDefaultConfig() {
  // The environment is read on the first call only; later changes to it are not seen by this
  // preset.
  static const VocabularyRescorer::Config config = itnConfig(platform::ProcessEnvironment::shared());
  return config;
}

std::optional<VocabularyRescorer::RescoreOutput> VocabularyBoostingSession::rescore(
    std::string_view text, const std::vector<TokenTiming>& tokenTimings,
    std::span<const float> audioSamples) const noexcept {
  try {
    // With no timings there is nothing to map CTC evidence onto, and with no audio nothing to
    // spot, so both return before the models run.
    if (tokenTimings.empty() || audioSamples.empty()) return std::nullopt;
    CtcKeywordSpotter::SpotKeywordsResult spotted;
    // This inner catch covers only the spotter; the outer catch covers the rescorer and the
    // logging.
    try {
      spotted = spotter_.spotKeywordsWithLogProbs(audioSamples, vocabulary_, std::nullopt);
    } catch (...) {
      logger().warning("Vocabulary rescoring failed: " + describe(std::current_exception()));
      return std::nullopt;
    }
    if (spotted.logProbs.empty()) {
      logger().debug("Vocabulary rescoring skipped: no log probs from CTC");
      return std::nullopt;
    }
    // The rescorer gets the spotter's frame log-probabilities and frame duration, the tier's cbw,
    // marginSeconds and the combined floor.
    auto output = rescorer_.ctcTokenRescore(text, tokenTimings, spotted.logProbs, spotted.frameDuration,
                                            vocabSizeConfig_.cbw, marginSeconds, minimumSimilarity());
    // An unchanged result is reported as nullopt, so callers see only real rewrites.
    if (!output.wasModified) return std::nullopt;
    logger().info("Vocabulary rescoring applied " + std::to_string(output.replacements.size()) + " replacement(s)");
    // Only replacements marked shouldReplace are logged, and a missing replacement word prints as
    // empty.
    for (const auto& replacement : output.replacements)
      if (replacement.shouldReplace)
        logger().debug("  '" + replacement.originalWord + "' \u2192 '" + replacement.replacementWord.value_or("") +
                       "'");
    return output;
  } catch (...) {
    // Rescoring only ever improves a transcript; a failure keeps the caller's.
    logger().warning("Vocabulary rescoring failed: " + describe(std::current_exception()));
    return std::nullopt;
  }
}

}  // namespace tessaro
