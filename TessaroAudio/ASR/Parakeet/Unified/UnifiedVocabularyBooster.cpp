/*
 * Provides the package's default booster. A private class wraps one vocabulary boosting session,
 * forwards the term count and rescoring to it, and keeps only the rewritten text of the session's
 * result. make builds that session and hands it out behind a shared pointer to const.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedVocabularyBooster.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/VocabularyBoostingSession.h"

namespace tessaro {

namespace {

class SessionBooster final : public UnifiedVocabularyBooster {
public:
  explicit SessionBooster(VocabularyBoostingSession session) : session_(std::move(session)) {}

  std::size_t termCount() const override { return session_.vocabulary().terms().size(); }

  std::optional<std::string> rescore(std::string_view text, const std::vector<TokenTiming>& tokenTimings,
                                     std::span<const float> audioSamples) const noexcept override {
    auto output = session_.rescore(text, tokenTimings, audioSamples);
    // When the session gives no result, the booster declines with none.
    if (!output) return std::nullopt;
    return std::move(output->text);
  }

private:
  VocabularyBoostingSession session_;
};

}  // namespace

std::shared_ptr<const UnifiedVocabularyBooster> UnifiedVocabularyBooster::make(
    const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
    const std::optional<VocabularyRescorer::Config>& config, const platform::Folders& folders) {
  // Uses the session's itnDefaultConfig when no config is given. Errors from the session's
  // constructor propagate out of make.
  return std::make_shared<SessionBooster>(VocabularyBoostingSession(
      vocabulary, ctcModels, config.value_or(VocabularyBoostingSession::itnDefaultConfig()), folders));
}

}  // namespace tessaro
