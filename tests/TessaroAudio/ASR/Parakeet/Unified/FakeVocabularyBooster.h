/*
 * Lets recognizer tests see exactly what was sent for rescoring. rescore copies the text, the
 * timings and the samples into a Call under mutex_ and then returns answer_'s result. calls()
 * hands back a copy of the list under the same lock, so it can be read while another thread
 * rescores.
 */
#pragma once
// A vocabulary booster for recognizer tests: records every rescoring request
// and answers with a function of the text (none: it declines).

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedVocabularyBooster.h"

#include <functional>
#include <mutex>

namespace tessaro::test {

class FakeVocabularyBooster final : public UnifiedVocabularyBooster {
public:
  struct Call {
    std::string text;
    std::vector<TokenTiming> timings;
    std::vector<float> audio;
  };
  using Answer = std::function<std::optional<std::string>(const std::string& text)>;

  // terms is only echoed by termCount; the default is 3.
  explicit FakeVocabularyBooster(Answer answer, std::size_t terms = 3) : answer_(std::move(answer)), terms_(terms) {}

  std::size_t termCount() const override { return terms_; }

  std::optional<std::string> rescore(std::string_view text, const std::vector<TokenTiming>& tokenTimings,
                                     std::span<const float> audioSamples) const noexcept override {
    std::lock_guard lock(mutex_);
    // The samples are copied out of the span, so a Call stays readable after the caller's buffer
    // is gone.
    calls_.push_back({std::string(text), tokenTimings, {audioSamples.begin(), audioSamples.end()}});
    // answer_ runs while the lock is held, so answers never overlap. An answer that calls calls()
    // would block on this non-recursive std::mutex.
    return answer_(std::string(text));
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  Answer answer_;
  std::size_t terms_;
  // mutable lets the const, noexcept rescore lock and record.
  mutable std::mutex mutex_;
  mutable std::vector<Call> calls_;
};

}  // namespace tessaro::test
