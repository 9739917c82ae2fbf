// The custom-vocabulary segments of the streaming Unified recognizer: timed
// tokens gather until about 15 s of audio have passed, the segment is cut at
// the last word start, rescored over its own audio and committed.

#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"

#include <algorithm>
#include <stdexcept>

namespace tessaro {

// Builds the booster and installs it through configureVocabularyBooster, which rejects a null
// result.
void StreamingUnifiedAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                             const CtcModels& ctcModels,
                                                             const std::optional<VocabularyRescorer::Config>& config,
                                                             const platform::Folders& folders) {
  configureVocabularyBooster(UnifiedVocabularyBooster::make(vocabulary, ctcModels, config, folders));
}

void StreamingUnifiedAsrManager::configureVocabularyBooster(std::shared_ptr<const UnifiedVocabularyBooster> booster) {
  // A null booster is rejected before any lock is taken.
  if (!booster) throw std::invalid_argument("A vocabulary booster is required");
  std::lock_guard operation(operationMutex_);
  const std::size_t terms = booster->termCount();
  {
    std::lock_guard lock(stateMutex_);
    vocabularyBoosting_ = std::move(booster);
    vocabAudio_.clear();
    // The segment buffer restarts at the global index of the next sample to arrive: with
    // samplesGlobalStart_ at 32000 and 16000 samples held it becomes 48000, so earlier audio is
    // never offered to the new booster.
    vocabAudioGlobalStart_ = samplesGlobalStart_ + static_cast<std::int64_t>(samples_.size());
    // Text cached before the switch is committed as it stands, unrescored.
    rescoredTranscript_ += transcriptCache_;
    transcriptCache_.clear();
  }
  logger_.info("Vocabulary boosting configured with " + std::to_string(terms) + " terms");
}

// Returns how many leading timings to cut. When forced it returns all of them. Otherwise it
// returns the index of the last token that starts a word (has a leading space), so the possibly
// unfinished last word waits for the next segment. Index 0 is never returned, since it would give
// an empty cut: " he","llo"," wor","ld" gives 2.
std::optional<std::size_t> StreamingUnifiedAsrManager::vocabSegmentCut(const std::vector<TokenTiming>& timings,
                                                                        bool force) {
  if (timings.empty()) return std::nullopt;
  if (force) return timings.size();
  for (std::size_t i = timings.size(); i-- > 1;)
    if (!timings[i].token.empty() && timings[i].token.front() == ' ') return i;
  return std::nullopt;
}

// Drops tokens that began before the segment and shifts the rest to segment time: with a segment
// start of 10.0 s, a token at 12.40–12.48 becomes 2.40–2.48.
std::vector<TokenTiming> StreamingUnifiedAsrManager::segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                                         double segmentStartSeconds) {
  std::vector<TokenTiming> local;
  for (const auto& timing : timings) {
    if (timing.startTime < segmentStartSeconds) continue;
    local.push_back({timing.token, timing.tokenId, timing.startTime - segmentStartSeconds,
                     std::max(0.0, timing.endTime - segmentStartSeconds), timing.confidence});
  }
  return local;
}

// Advances the global start by the samples actually erased, so that global index =
// vocabAudioGlobalStart_ + buffer index stays true. Counts past the end are clamped to the buffer
// size.
void StreamingUnifiedAsrManager::dropVocabAudioLocked(std::int64_t count) {
  if (count <= 0) return;
  const auto k = std::min<std::size_t>(static_cast<std::size_t>(count), vocabAudio_.size());
  vocabAudio_.erase(vocabAudio_.begin(), vocabAudio_.begin() + static_cast<std::ptrdiff_t>(k));
  vocabAudioGlobalStart_ += static_cast<std::int64_t>(k);
}

// Snapshots a segment under the state lock, rescores it with no lock held, then commits it under
// the lock again.
void StreamingUnifiedAsrManager::maybeRescoreSegment(bool force) {
  const auto sampleRate = static_cast<double>(config_.sampleRate);
  std::shared_ptr<const UnifiedVocabularyBooster> booster;
  std::size_t count = 0;
  std::string text;
  std::vector<TokenTiming> local;
  std::vector<float> audio;
  {
    std::lock_guard lock(stateMutex_);
    booster = vocabularyBoosting_;
    if (!booster) return;
    if (vocabTimings_.empty()) {
      // With no tokens pending, only the last windowSamples() samples are kept; a negative count
      // drops nothing.
      dropVocabAudioLocked(static_cast<std::int64_t>(vocabAudio_.size()) - config_.windowSamples());
      return;
    }
    // When not forced, waits until sampleRate × vocabSegmentSeconds samples are buffered.
    if (!force && static_cast<double>(vocabAudio_.size()) < sampleRate * vocabSegmentSeconds) return;
    const auto cut = vocabSegmentCut(vocabTimings_, force);
    if (!cut) return;
    count = *cut;
    const std::vector<TokenTiming> segment(vocabTimings_.begin(),
                                           vocabTimings_.begin() + static_cast<std::ptrdiff_t>(count));
    for (const auto& timing : segment) text += timing.token;
    // The segment start in seconds is the buffer's global sample start divided by the rate, which
    // matches the global-seconds timings.
    local = segmentLocalTimings(segment, static_cast<double>(vocabAudioGlobalStart_) / sampleRate);
    // appendAudio may grow the buffer while the booster works: it gets its own copy.
    if (local.size() == count) audio = vocabAudio_;
  }

  std::string newText = text;
  // Equal sizes mean segmentLocalTimings dropped no token, so the copied audio covers the whole
  // segment; otherwise the text is committed as decoded.
  if (local.size() == count) {
    // A nullopt result keeps the decoded text; otherwise the segment's leading space is put back
    // in front of the rescored words.
    if (auto rescored = booster->rescore(text, local, audio))
      newText = (!text.empty() && text.front() == ' ' ? " " : "") + *rescored;
  }

  PartialTranscriptCallback callback;
  std::string transcript;
  {
    std::lock_guard lock(stateMutex_);
    rescoredTranscript_ += newText;
    // Drops the committed tokens, using the same count that was cut before rescoring.
    vocabTimings_.erase(vocabTimings_.begin(), vocabTimings_.begin() + static_cast<std::ptrdiff_t>(count));
    if (vocabTimings_.empty()) {
      dropVocabAudioLocked(static_cast<std::int64_t>(vocabAudio_.size()));
    } else {
      // Keeps audio from vocabPreRollSeconds before the next pending token onward; audio is only
      // ever dropped from the front.
      const auto keepFrom =
          static_cast<std::int64_t>((vocabTimings_.front().startTime - vocabPreRollSeconds) * sampleRate);
      if (vocabAudioGlobalStart_ < keepFrom) dropVocabAudioLocked(keepFrom - vocabAudioGlobalStart_);
    }
    // The callback fires only when rescoring changed the text. It runs after the lock is released,
    // so it may call back into the manager.
    if (newText != text && partialCallback_) {
      callback = partialCallback_;
      transcript = currentTranscriptLocked();
    }
  }
  if (callback) callback(transcript);
}

}  // namespace tessaro
