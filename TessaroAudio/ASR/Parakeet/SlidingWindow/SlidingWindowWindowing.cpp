// The recognition core of the sliding-window manager: cutting received
// samples into windows, recognizing each with the carried decoder state,
// joining the tokens of overlapping windows, and confirmation.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrManager.h"

#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <chrono>

namespace tessaro {

namespace {

// One encoder frame covers 1280 samples (0.08 s at 16 kHz), the divisor for every sample-to-frame
// conversion below.
constexpr int64_t frameSamples = AsrManager::samplesPerEncoderFrame;
// Tokens of the final window are emitted only after the last accumulated
// token's frame minus this many frames (0.4 s).
constexpr int64_t finalWindowLeadFrames = 5;
// Passed to removeDuplicateTokenSequence as the longest token overlap checked and the frame
// tolerance for matching timestamps (25 frames, 2 s).
constexpr int64_t seamMaxOverlap = 12;
constexpr int64_t seamFrameTolerance = 25;

// An empty string counts as blank, since all_of holds on an empty range.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

std::vector<int64_t> SlidingWindowAsrManager::applyGlobalFrameOffset(std::vector<int64_t> frames,
                                                                     int64_t windowStartSample) {
  // Integer division truncates: a window starting at sample 16000 gets offset 12 (12.5 rounded
  // down), turning window frames [0, 3] into [12, 15].
  const int64_t offset = windowStartSample / frameSamples;
  if (frames.empty() || offset == 0) return frames;
  for (int64_t& frame : frames) frame += offset;
  return frames;
}

double SlidingWindowAsrManager::receivedSeconds() const {
  // bufferStartIndex_ plus the buffer length is the count of samples received, e.g. 40000 samples
  // give 2.5 s.
  return static_cast<double>(bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size())) /
         static_cast<double>(SlidingWindowAsrConfig::sampleRate);
}

void SlidingWindowAsrManager::discardConsumedSamples() {
  // The next window starts leftSamples_ before its centre; with centre 160000, left 32000 and
  // bufferStartIndex_ 96000, keep is 128000 and 32000 samples are dropped. A negative drop, or one
  // beyond the buffer, drops nothing.
  const int64_t keep = std::max<int64_t>(0, nextWindowCenterStart_ - leftSamples_);
  const int64_t drop = keep - bufferStartIndex_;
  if (drop > 0 && drop <= static_cast<int64_t>(sampleBuffer_.size())) {
    sampleBuffer_.erase(sampleBuffer_.begin(), sampleBuffer_.begin() + drop);
    bufferStartIndex_ += drop;
  }
}

namespace {

// The samples from stream position `start` up to `end`, out of a buffer that
// begins at `bufferStart` (never indexing before its first sample).
std::vector<float> windowOf(const std::vector<float>& buffer, int64_t bufferStart, int64_t start, int64_t end) {
  const int64_t from = std::clamp<int64_t>(start - bufferStart, 0, static_cast<int64_t>(buffer.size()));
  // Clamping `to` no lower than `from` gives an empty or shorter window rather than a reversed
  // range when the span lies partly outside the buffer.
  const int64_t to = std::clamp<int64_t>(end - bufferStart, from, static_cast<int64_t>(buffer.size()));
  return std::vector<float>(buffer.begin() + from, buffer.begin() + to);
}

}  // namespace

// A window is cut only once its right context has fully arrived; it spans centre minus left to
// centre plus chunk plus right. With chunk 160000 and left and right 32000, the first window is
// [0, 192000), since its start clamps to 0, and the second is [128000, 352000).
void SlidingWindowAsrManager::appendSamplesAndProcess(std::span<const float> samples,
                                                      const platform::CancellationToken& cancellation) {
  std::unique_lock lock(mutex_);
  sampleBuffer_.insert(sampleBuffer_.end(), samples.begin(), samples.end());
  for (;;) {
    const int64_t end = nextWindowCenterStart_ + chunkSamples_ + rightSamples_;
    if (bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size()) < end) return;
    const int64_t start = std::max<int64_t>(0, nextWindowCenterStart_ - leftSamples_);
    std::vector<float> window = windowOf(sampleBuffer_, bufferStartIndex_, start, end);
    // The lock is released during recognition; the centre advances afterwards even if the window
    // failed or was cancelled, so that audio is skipped, not retried.
    lock.unlock();
    processWindow(std::move(window), start, false, cancellation);
    lock.lock();
    nextWindowCenterStart_ += chunkSamples_;
    discardConsumedSamples();
  }
}

// Once the input has ended, the remaining centres are recognized without right context, each at
// most one chunk. With 400000 samples received, centre 320000 and chunk 160000, length is 80000
// and end equals received, so that window is the last chunk.
void SlidingWindowAsrManager::flushRemaining(const platform::CancellationToken& cancellation) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const int64_t received = bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size());
    if (nextWindowCenterStart_ >= received) return;
    const int64_t length = std::min(received - nextWindowCenterStart_, chunkSamples_);
    const int64_t end = nextWindowCenterStart_ + length;
    const int64_t start = std::max<int64_t>(0, nextWindowCenterStart_ - leftSamples_);
    std::vector<float> window = windowOf(sampleBuffer_, bufferStartIndex_, start, end);
    lock.unlock();
    processWindow(std::move(window), start, end >= received, cancellation);
    lock.lock();
    nextWindowCenterStart_ += length;
    discardConsumedSamples();
  }
}

void SlidingWindowAsrManager::processWindow(std::vector<float> window, int64_t windowStartSample, bool isLastChunk,
                                            const platform::CancellationToken& cancellation) {
  const auto started = std::chrono::steady_clock::now();
  std::shared_ptr<AsrManager> recognizer;
  std::optional<TdtDecoderState> state;
  AsrPassOptions options;
  bool firstWindow = false;
  {
    std::lock_guard lock(mutex_);
    // Without a carried decoder state the window is skipped and neither processed nor failed
    // windows are counted.
    if (!decoderState_) {
      logger().error("Decoder state not initialized");
      return;
    }
    if (!asrManager_) return;
    recognizer = asrManager_;
    state = decoderState_;
    // True whenever nothing has been accumulated yet, which includes every window after ones that
    // produced no tokens.
    firstWindow = accumulatedTokens_.empty();
    if (isLastChunk && !firstWindow) {
      const int64_t lastFrame =
          accumulatedTokenTimestamps_.empty()
              ? 0
              : *std::max_element(accumulatedTokenTimestamps_.begin(), accumulatedTokenTimestamps_.end());
      // The value is the last accumulated frame minus the window's frame offset minus 5: last
      // frame 300 with window start 320000 (offset 250) gives 45.
      options.emitTokensAfterGlobalFrame =
          std::max<int64_t>(0, lastFrame - windowStartSample / frameSamples - finalWindowLeadFrames);
      options.initialTimeIndexOverride = 0;
    }
  }

  const std::size_t windowCount = window.size();
  // windowCount was taken before alignment and padding, so the duration below counts only real
  // samples, left context included; short windows are zero-padded to the model length and
  // originalLength carries the aligned length.
  auto [samples, alignedLength] = AsrManager::frameAlignedAudio(window, firstWindow);
  if (static_cast<int64_t>(samples.size()) < AsrManager::modelWindowSamples)
    samples.resize(static_cast<std::size_t>(AsrManager::modelWindowSamples), 0.0f);
  options.originalLength = alignedLength;
  options.isLastChunk = isLastChunk;
  options.language = config_.language;

  TdtHypothesis hypothesis;
  try {
    // Inference works on a local copy of the decoder state, which is written back to decoderState_
    // only after success, so a failed or cancelled window leaves the carried state as it was.
    hypothesis = recognizer->executeMLInferenceWithTimings(samples, *state, options, cancellation).hypothesis;
  } catch (const platform::CancellationError&) {
    return;
  } catch (const std::exception& error) {
    // Errors raised after cancellation are treated like cancellation: no failure is counted and no
    // recovery runs.
    if (cancellation.isCancelled()) return;
    auto failure = SlidingWindowAsrError::modelProcessingFailed(error.what());
    {
      std::lock_guard lock(mutex_);
      ++failedWindowCount_;
      lastWindowError_ = failure;
      logger().error("Model processing error (window failure #" + std::to_string(failedWindowCount_) +
                     "): " + failure.what());
    }
    attemptErrorRecovery(failure);
    return;
  }

  std::vector<int64_t> tokens = hypothesis.ySequence;
  std::vector<int64_t> windowFrames = hypothesis.timestamps;
  std::vector<float> confidences = hypothesis.tokenConfidences;
  ASRResult result;
  bool confirmed = false;
  {
    std::lock_guard lock(mutex_);
    // Seam removal compares stream-wide frames against accumulatedTokenTimestamps_; the same
    // number of leading entries is cut from frames and confidences so they stay aligned with the
    // deduplicated tokens, with min guarding lists shorter than the removed count.
    if (!accumulatedTokens_.empty() && !tokens.empty()) {
      const std::vector<int64_t> streamFrames = applyGlobalFrameOffset(windowFrames, windowStartSample);
      const auto seam = recognizer->removeDuplicateTokenSequence(
          accumulatedTokens_, tokens, seamMaxOverlap, std::span<const int64_t>(accumulatedTokenTimestamps_),
          std::span<const int64_t>(streamFrames), seamFrameTolerance);
      if (seam.removedCount >= 1) {
        auto dropFront = [&](auto& list) {
          list.erase(list.begin(), list.begin() + std::min<std::ptrdiff_t>(seam.removedCount,
                                                                          static_cast<std::ptrdiff_t>(list.size())));
        };
        dropFront(windowFrames);
        dropFront(confidences);
      }
      tokens = seam.deduped;
    }
    decoderState_ = std::move(state);

    // Recomputed after trimming so the timings match the deduplicated tokens.
    const std::vector<int64_t> streamFrames = applyGlobalFrameOffset(windowFrames, windowStartSample);
    const double processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.text = recognizer->convertTokensToText(tokens);
    result.tokenTimings = recognizer->createTokenTimings(tokens, streamFrames, confidences, {});
    result.confidence = recognizer->calculateConfidence(static_cast<int64_t>(tokens.size()), isBlank(result.text),
                                                        confidences);
    result.duration =
        static_cast<double>(windowCount) / static_cast<double>(recognizer->config().sampleRate());
    result.processingTime = processingTime;

    accumulatedTokens_.insert(accumulatedTokens_.end(), tokens.begin(), tokens.end());
    // Missing frames are stored as -1 so accumulatedTokenTimestamps_ stays as long as
    // accumulatedTokens_.
    for (std::size_t i = 0; i < tokens.size(); ++i)
      accumulatedTokenTimestamps_.push_back(i < streamFrames.size() ? streamFrames[i] : -1);

    ++processedChunks_;
    logger().debug("Chunk " + std::to_string(processedChunks_) + ": '" + result.text + "', time: " +
                   fixedText(processingTime, 3) + "s)");
    // Both conditions must hold: confidence 0.9 against a 0.85 threshold still stays volatile if
    // only 4 s have arrived and 10 s are required.
    confirmed = static_cast<double>(result.confidence) >= config_.confirmationThreshold &&
                receivedSeconds() >= config_.minContextForConfirmation;
  }

  std::shared_ptr<const VocabularyBoostingSession> boosting;
  bool recognizerPresent = false;
  {
    std::lock_guard lock(mutex_);
    boosting = vocabularyBoosting_;
    recognizerPresent = asrManager_ != nullptr;
  }
  // Only confirmed windows are rescored, outside the lock; when the rescorer returns nothing the
  // recognized text stands.
  if (confirmed && boosting && recognizerPresent) {
    // The rescorer compares against this window's audio, so its times count from the window's start.
    const auto windowTimings = recognizer->createTokenTimings(tokens, windowFrames, confidences, {});
    if (auto rescored = boosting->rescore(result.text, windowTimings, window)) result.text = rescored->text;
  }

  std::lock_guard lock(mutex_);
  updateTranscriptionState(result, confirmed);
  // Every successful window is recorded here, whether confirmed or not; the published tokenIds are
  // the deduplicated ones.
  windowTexts_.push_back(result.text);
  if (updateContinuation_)
    updateContinuation_->yield(SlidingWindowTranscriptionUpdate{
        result.text, confirmed, result.confidence, std::chrono::system_clock::now(), tokens,
        result.tokenTimings.value_or(std::vector<TokenTiming>{})});
}

// Confirming promotes the previous volatile text and makes this window's text the new volatile
// one, so confirmed text runs one window behind: volatile "hello there" plus a confirmed window
// "how are you" gives confirmed "hello there" and volatile "how are you". An unconfirmed window
// simply replaces the volatile text.
void SlidingWindowAsrManager::updateTranscriptionState(const ASRResult& result, bool shouldConfirm) {
  const double seconds = receivedSeconds();
  if (shouldConfirm) {
    if (!volatileTranscript_.empty())
      confirmedTranscript_ =
          confirmedTranscript_.empty() ? volatileTranscript_ : confirmedTranscript_ + " " + volatileTranscript_;
    volatileTranscript_ = result.text;
    logger().debug("CONFIRMED (" + floatText(result.confidence) + ", " + fixedText(seconds, 1) +
                   "s context): promoted to confirmed; new volatile '" + result.text + "'");
    return;
  }
  volatileTranscript_ = result.text;
  // Too little context is reported even when confidence is also below the threshold.
  const std::string reason = seconds < config_.minContextForConfirmation
                                 ? "insufficient context (" + fixedText(seconds, 1) + "s)"
                                 : std::string("low confidence");
  logger().debug("VOLATILE (" + floatText(result.confidence) + "): " + reason + " - updated volatile '" +
                 result.text + "'");
}

}  // namespace tessaro
