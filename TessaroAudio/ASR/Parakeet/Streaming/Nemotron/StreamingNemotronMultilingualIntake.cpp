// Audio intake of the multilingual recognizer: samples are buffered and cut
// into chunks of chunkSamples(), each handed to the chunk pipeline with the
// following chunk as look-ahead when that is buffered too; finishing decodes
// what is left and returns the text of the tokens since the last finish.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace tessaro {

namespace {

// Consumed samples are dropped once more than this many chunks of them
// have piled up, so a steady stream is compacted every 17th chunk.
constexpr std::size_t compactionChunks = 16;

// The ASCII whitespace characters that tidyTerminalPunctuation trims from both ends.
bool isTrimmed(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
         character == '\f';
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// `text` with its first user-perceived character upper-cased.
std::string capitalizeFirst(const std::string& text) {
  // Failures do not throw here: an ICU error or text with no first boundary gives back the input
  // unchanged.
  const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  // A character break iterator finds the first grapheme cluster, so a base letter and its
  // combining marks are upper-cased together.
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return text;
  clusters->setText(unicode);
  const int32_t firstEnd = clusters->next();
  if (firstEnd == icu::BreakIterator::DONE) return text;
  icu::UnicodeString first(unicode, 0, firstEnd);
  first.toUpper(icu::Locale::getRoot());
  std::string result;
  first.toUTF8String(result);
  // The rest of the text, from the first boundary onward, is appended unchanged after the
  // upper-cased cluster.
  icu::UnicodeString(unicode, firstEnd).toUTF8String(result);
  return result;
}

}  // namespace

// Only buffers the converted samples; nothing is decoded until process or finish runs. Conversion
// happens before the state lock is taken, so the lock is held only for the append.
void StreamingNemotronMultilingualAsrManager::appendAudio(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  std::lock_guard lock(stateMutex_);
  audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
}

std::string StreamingNemotronMultilingualAsrManager::process(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples = audioConverter_.resampleBuffer(buffer);
  return process(samples);
}

// Always returns an empty string. Text reaches the caller through the partial callback,
// getPartialTranscript or finish.
std::string StreamingNemotronMultilingualAsrManager::process(std::span<const float> samples) {
  std::lock_guard operation(operationMutex_);
  requireReadyForAudio();
  {
    std::lock_guard lock(stateMutex_);
    audioBuffer_.insert(audioBuffer_.end(), samples.begin(), samples.end());
  }
  processWholeChunks();
  return {};
}

// Decodes every whole buffered chunk. For example, with a length of 100 and 250 samples available,
// the first chunk gets a look-ahead of samples 100 to 200, the second gets none because only 150
// remain, and the last 50 samples wait.
void StreamingNemotronMultilingualAsrManager::processWholeChunks() {
  const auto length = static_cast<std::size_t>(config().chunkSamples());
  while (true) {
    std::vector<float> chunk;
    std::optional<std::vector<float>> lookAhead;
    {
      std::lock_guard lock(stateMutex_);
      const std::size_t available = audioBuffer_.size() - audioBufferOffset_;
      if (available < length) return;
      const auto start = audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_);
      chunk.assign(start, start + static_cast<std::ptrdiff_t>(length));
      if (available >= 2 * length)
        lookAhead.emplace(start + static_cast<std::ptrdiff_t>(length), start + static_cast<std::ptrdiff_t>(2 * length));
    }
    // The offset moves only in the consumed callback, after the chunk has succeeded. A throwing
    // chunk leaves its samples buffered and ends the loop through the exception.
    processBufferedChunk(chunk, lookAhead, [&] {
      std::lock_guard lock(stateMutex_);
      audioBufferOffset_ += length;
      if (audioBufferOffset_ > compactionChunks * length) {
        audioBuffer_.erase(audioBuffer_.begin(),
                           audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_));
        audioBufferOffset_ = 0;
      }
    });
  }
}

void StreamingNemotronMultilingualAsrManager::processBufferedChunk(const std::vector<float>& chunk,
                                                                   const std::optional<std::vector<float>>& lookAhead,
                                                                   const std::function<void()>& consumed) {
  if (!rescueTrackingOn()) {
    runChunk(chunk, lookAhead);
    consumed();
    return;
  }
  // The rescue frame cursor is read before the chunk so that updateRescueSpans knows where the
  // chunk's windows begin.
  std::int64_t startFrame = 0;
  {
    std::lock_guard lock(stateMutex_);
    startFrame = rescue_.rescueFrameCursor;
  }
  runChunk(chunk, lookAhead);
  // A committed chunk leaves the buffer even when a rescue it closes fails:
  // decoding it again would repeat its tokens.
  consumed();
  {
    std::lock_guard lock(stateMutex_);
    // The cursor advances by whole windows, using integer division of the chunk's sample count.
    rescue_.rescueFrameCursor += static_cast<std::int64_t>(chunk.size()) / NemotronBlankRescueState::windowSamples;
  }
  updateRescueSpans(chunk, startFrame);
}

void StreamingNemotronMultilingualAsrManager::requireReadyToFinish() const {
  requireReadyForAudio();
  std::lock_guard lock(stateMutex_);
  if (!models_->tokenizer) throw ASRError::notInitialized();
}

std::string StreamingNemotronMultilingualAsrManager::finish() { return finishWithTokenTimings().text; }

// Decodes everything still buffered, closes an open rescue span, then turns the accumulated tokens
// into text and clears them so the next utterance starts empty.
StreamingNemotronMultilingualAsrManager::FinishResult StreamingNemotronMultilingualAsrManager::finishWithTokenTimings() {
  std::lock_guard operation(operationMutex_);
  requireReadyToFinish();
  // Whole chunks first, so that audio appended without processing is
  // decoded in full rather than cut to one chunk.
  processWholeChunks();
  const auto length = static_cast<std::size_t>(config().chunkSamples());
  std::vector<float> last;
  {
    std::lock_guard lock(stateMutex_);
    last.assign(audioBuffer_.begin() + static_cast<std::ptrdiff_t>(audioBufferOffset_), audioBuffer_.end());
  }
  if (!last.empty()) {
    // Padded as a copy: a failed final chunk leaves the buffer as it was.
    last.resize(length, 0.0f);
    processBufferedChunk(last, std::nullopt, [&] {
      std::lock_guard lock(stateMutex_);
      audioBuffer_.clear();
      audioBufferOffset_ = 0;
    });
  }
  bool spanOpen = false;
  {
    std::lock_guard lock(stateMutex_);
    spanOpen = rescue_.rescueSpanOpen;
  }
  if (rescueSettings_.trackingOn() && spanOpen) closeSpanAndMaybeRescue();

  std::lock_guard lock(stateMutex_);
  const NemotronMultilingualDecoded decoded = models_->tokenizer->decode(accumulatedTokenIds_);
  // firstDetectedLanguage_ is not cleared here, so the language found first also holds for later
  // finishes.
  if (!firstDetectedLanguage_) firstDetectedLanguage_ = decoded.detectedLanguage;
  const std::optional<std::string> language = firstDetectedLanguage_;
  // Records the token count, language and processed-chunk count of this finish before the token
  // list is cleared.
  lastFinish_ = {static_cast<std::int64_t>(accumulatedTokenIds_.size()), language, processedChunks_};
  lastFinishTokenTimings_ = std::move(accumulatedTokenTimings_);
  // The timings were moved out just above; clearing them leaves a defined empty vector either way.
  accumulatedTokenIds_.clear();
  accumulatedTokenTimings_.clear();
  if (vocabularyBias_) vocabularyBias_->resetMatchState();
  const std::string text =
      appendTerminalPunctuation_ ? tidyTerminalPunctuation(decoded.text, language) : decoded.text;
  return {text, lastFinishTokenTimings_};
}

// Returns empty text until models and a tokenizer are loaded. It can also set the first detected
// language as a side effect.
std::string StreamingNemotronMultilingualAsrManager::getPartialTranscript() {
  std::lock_guard lock(stateMutex_);
  if (!models_ || !models_->tokenizer) return {};
  const NemotronMultilingualDecoded decoded = models_->tokenizer->decode(accumulatedTokenIds_);
  if (!firstDetectedLanguage_) firstDetectedLanguage_ = decoded.detectedLanguage;
  return decoded.text;
}

std::vector<TokenTiming> StreamingNemotronMultilingualAsrManager::getTokenTimings() const {
  std::lock_guard lock(stateMutex_);
  return accumulatedTokenTimings_;
}

// Trims ASCII whitespace, upper-cases the first character and adds a full stop when no terminator
// ends the text. For example, "  hello world " becomes "Hello world.".
std::string StreamingNemotronMultilingualAsrManager::tidyTerminalPunctuation(std::string_view text,
                                                                             const std::optional<std::string>& language) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  // Text that is empty or all whitespace is returned as given, untrimmed and without punctuation.
  if (begin == end) return std::string(text);
  std::string result = capitalizeFirst(std::string(text.substr(begin, end - begin)));
  static constexpr std::array<std::string_view, 7> terminators{".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\u2026"};
  for (const auto terminator : terminators)
    if (endsWith(result, terminator)) return result;
  // Languages starting with zh or ja get the ideographic full stop; every other or unknown
  // language gets ".".
  const bool ideographic = language && (language->starts_with("zh") || language->starts_with("ja"));
  return result + (ideographic ? "\u3002" : ".");
}

}  // namespace tessaro
