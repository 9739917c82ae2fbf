// The blank-span rescue: the cache-aware decoder sometimes emits only blanks
// over clearly audible speech. The energy of every decoded rescue window
// (one encoder frame) is followed; loud windows form a span, closed by two
// quiet ones. A closed span with at least two loud windows and no lexical
// token in its time range is decoded again from a fresh decoder state, and
// the words found are spliced into the transcript at the span's place.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tessaro {

namespace {

// One rescue window is windowSamples samples and counts as one encoder frame, so window w of a
// chunk is frame chunkStartFrame + w.
constexpr std::int64_t window = NemotronBlankRescueState::windowSamples;
constexpr double frameSeconds = StreamingNemotronMultilingualAsrManager::frameSeconds;
// Used only to turn span lengths into seconds for the log lines; a span of 24000 samples is
// reported as 1.5 seconds.
constexpr double sampleRate = 16000.0;

}  // namespace

// Returns true at the first code point in the Unicode categories letter, mark or number. Text made
// only of punctuation, spaces or symbols, and empty text, return false. Malformed UTF-8 gives a
// negative scalar, which is skipped rather than ending the scan.
bool StreamingNemotronMultilingualAsrManager::containsLexicalContent(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 scalar = 0;
    U8_NEXT(bytes, i, length, scalar);
    if (scalar < 0) continue;
    if ((U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) return true;
  }
  return false;
}

// The settings check needs no lock. The inBlankRescue flag is read under stateMutex_ because
// rescueDecode sets and clears it under that mutex, so this reports false for the whole re-decode.
bool StreamingNemotronMultilingualAsrManager::rescueTrackingOn() const {
  if (!rescueSettings_.trackingOn()) return false;
  std::lock_guard lock(stateMutex_);
  return !rescue_.inBlankRescue;
}

void StreamingNemotronMultilingualAsrManager::updateRescueSpans(std::span<const float> chunk,
                                                                std::int64_t chunkStartFrame) {
  // Integer division drops a trailing partial window. A chunk of 2.5 windows is tracked as 2, and
  // the leftover samples are never measured.
  const auto windows = static_cast<std::int64_t>(chunk.size()) / window;
  for (std::int64_t w = 0; w < windows; ++w) {
    const std::int64_t frame = chunkStartFrame + w;
    const auto samples = chunk.subspan(static_cast<std::size_t>(w * window), static_cast<std::size_t>(window));
    // The RMS is computed before locking, since it reads only the chunk.
    const bool quiet = NemotronMultilingualEncoderOutput::rootMeanSquare(samples) < rescueSettings_.rescueRmsThreshold;
    bool close = false;
    {
      std::lock_guard lock(stateMutex_);
      NemotronBlankRescueState& r = rescue_;
      // In an open span, a quiet window lengthens the silent run, and a loud window resets it and
      // counts as speech. Quiet windows still go into the span audio below.
      if (r.rescueSpanOpen) {
        if (quiet) {
          ++r.rescueSilentWindowRun;
        } else {
          r.rescueSilentWindowRun = 0;
          r.rescueSpanLastSpeechFrame = frame;
          ++r.rescueSpanSpeechWindows;
        }
      } else if (!quiet) {
        // A loud window with no open span opens one. Its audio is seeded with the pre-roll tail,
        // and rescueSpanPreRollFrames records how many frames earlier the rescue must start.
        r.rescueSpanOpen = true;
        r.rescueSpanStartFrame = frame;
        r.rescueSpanLastSpeechFrame = frame;
        r.rescueSpanSpeechWindows = 1;
        r.rescueSilentWindowRun = 0;
        r.rescueSpanAudio = r.rescuePreRollTail;
        r.rescueSpanPreRollFrames = static_cast<std::int64_t>(r.rescuePreRollTail.size()) / window;
        r.rescueSpanOverflowed = false;
      }
      if (r.rescueSpanOpen) {
        if (!r.rescueSpanOverflowed) {
          r.rescueSpanAudio.insert(r.rescueSpanAudio.end(), samples.begin(), samples.end());
          // Past spanAudioLimit the audio is dropped and no more is appended. The span is still
          // tracked until it closes, but it is never rescued.
          if (r.rescueSpanAudio.size() > NemotronBlankRescueState::spanAudioLimit) {
            r.rescueSpanOverflowed = true;
            r.rescueSpanAudio.clear();
          }
        }
      } else {
        // Outside a span, only the newest preRollCapacity samples are kept, trimmed from the
        // front.
        r.rescuePreRollTail.insert(r.rescuePreRollTail.end(), samples.begin(), samples.end());
        if (r.rescuePreRollTail.size() > NemotronBlankRescueState::preRollCapacity)
          r.rescuePreRollTail.erase(r.rescuePreRollTail.begin(),
                                    r.rescuePreRollTail.end() -
                                        static_cast<std::ptrdiff_t>(NemotronBlankRescueState::preRollCapacity));
      }
      // The close decision is made under the lock but acted on after release, because
      // closeSpanAndMaybeRescue locks stateMutex_ itself and may run a whole re-decode.
      close = r.rescueSpanOpen && r.rescueSilentWindowRun >= NemotronBlankRescueState::quietWindowsClosingSpan;
    }
    if (close) closeSpanAndMaybeRescue();
  }
}

void StreamingNemotronMultilingualAsrManager::closeSpanAndMaybeRescue() {
  std::vector<float> audio;
  std::int64_t start = 0;
  std::int64_t lastLoud = 0;
  std::int64_t preRoll = 0;
  {
    std::lock_guard lock(stateMutex_);
    NemotronBlankRescueState& r = rescue_;
    // Every span field, including the pre-roll tail, is reset before any early return. The next
    // loud window therefore always opens a span from a clean state.
    audio = std::move(r.rescueSpanAudio);
    start = r.rescueSpanStartFrame;
    lastLoud = r.rescueSpanLastSpeechFrame;
    preRoll = r.rescueSpanPreRollFrames;
    const std::int64_t loudWindows = r.rescueSpanSpeechWindows;
    const bool overflowed = r.rescueSpanOverflowed;
    r.rescueSpanOpen = false;
    r.rescueSpanAudio.clear();
    r.rescueSpanSpeechWindows = 0;
    r.rescueSilentWindowRun = 0;
    r.rescueSpanOverflowed = false;
    r.rescuePreRollTail.clear();
    if (overflowed || loudWindows < NemotronBlankRescueState::loudWindowsForRescue) return;
    // The token search covers one frame before the span start through five frames after the last
    // loud frame. For example, start 100 and lastLoud 120 search frames 99 to 125.
    const double from = static_cast<double>(start - 1) * frameSeconds;
    const double to = static_cast<double>(lastLoud + 5) * frameSeconds;
    const bool transcribed =
        std::any_of(accumulatedTokenTimings_.begin(), accumulatedTokenTimings_.end(), [&](const TokenTiming& timing) {
          return timing.startTime >= from && timing.startTime <= to && containsLexicalContent(timing.token);
        });
    // A lexical token timed inside that range means the span was transcribed. Only spans without
    // one count as detected blank spans and are re-decoded.
    if (transcribed) return;
    ++r.detectedBlankSpanCount;
  }
  // The re-decode starts at the first pre-roll frame. Its end frame is one past the last loud
  // frame, so the trailing quiet windows set no timing bound even though their audio is in the
  // buffer.
  rescueDecode(audio, start - preRoll, lastLoud + 1);
}

void StreamingNemotronMultilingualAsrManager::rescueDecode(const std::vector<float>& span, std::int64_t spanStartFrame,
                                                           std::int64_t spanEndFrame) {
  // Missing models or a non-positive chunk length return before any stream state is touched.
  const auto loaded = models();
  if (!loaded || !loaded->encoder || !loaded->tokenizer) return;
  const std::int64_t chunkLength = loaded->config.chunkSamples();
  if (chunkLength < 1) return;
  const NemotronMultilingualTokenizer& tokenizer = *loaded->tokenizer;
  const double endTime = static_cast<double>(spanEndFrame) * frameSeconds;

  // Everything the re-decode changes that the stream must get back. The
  // arrays are shared handles; the re-decode works on new ones.
  struct Snapshot {
    std::optional<NemotronMultilingualStreamState> stream;
    std::int64_t absoluteFrameBase = 0;
    std::int64_t chunkCount = 0;
    std::int64_t processedChunks = 0;
    std::int64_t vadConsecutiveLowChunks = 0;
    TranscriptCallback partialCallback;
    std::size_t tokenCount = 0;
    std::size_t timingCount = 0;
  } snapshot;
  {
    // The snapshot is taken and partialCallback_ cleared under one lock, so no partial transcript
    // goes out for the rescue chunks. The original callback comes back in restore.
    std::lock_guard lock(stateMutex_);
    snapshot = {stream_,         absoluteFrameBase_,          chunkCount_,
                processedChunks_, vadConsecutiveLowChunks_, partialCallback_,
                accumulatedTokenIds_.size(), accumulatedTokenTimings_.size()};
    partialCallback_ = nullptr;
    rescue_.inBlankRescue = true;
  }
  // restore takes no lock itself, and both callers already hold stateMutex_. The token arrays are
  // not part of it because each path trims them on its own.
  const auto restore = [&] {
    stream_ = snapshot.stream;
    absoluteFrameBase_ = snapshot.absoluteFrameBase;
    chunkCount_ = snapshot.chunkCount;
    processedChunks_ = snapshot.processedChunks;
    vadConsecutiveLowChunks_ = snapshot.vadConsecutiveLowChunks;
    partialCallback_ = snapshot.partialCallback;
    rescue_.inBlankRescue = false;
  };

  try {
    NemotronMultilingualStreamState fresh = freshStream(*loaded);
    {
      std::lock_guard lock(stateMutex_);
      stream_ = std::move(fresh);
      // The start is clamped at zero because subtracting the pre-roll frames can put it before the
      // stream's first frame.
      absoluteFrameBase_ = std::max<std::int64_t>(spanStartFrame, 0);
    }
    seedLocked();
    std::vector<float> audio = span;
    const auto length = static_cast<std::size_t>(chunkLength);
    // The span is rounded up to whole chunks and one extra chunk of zeros is added. With a chunk
    // length of 8960, 20000 samples become 26880 plus 8960, which is 35840 samples, or four
    // chunks.
    audio.resize(((audio.size() + length - 1) / length) * length + length, 0.0f);
    for (std::size_t offset = 0; offset < audio.size(); offset += length)
      runChunk(std::span<const float>(audio).subspan(offset, length), std::nullopt);
  } catch (...) {
    // A failed re-decode leaves the transcript as it was.
    std::lock_guard lock(stateMutex_);
    // Tokens appended by the failed re-decode are cut back to the snapshot counts before the
    // stream is restored and the exception is rethrown.
    accumulatedTokenIds_.resize(snapshot.tokenCount);
    accumulatedTokenTimings_.resize(snapshot.timingCount);
    restore();
    throw;
  }

  TranscriptCallback callback;
  std::string transcript;
  {
    std::lock_guard lock(stateMutex_);
    std::vector<std::int64_t> newIds;
    // Everything appended after the snapshot is rescue output. Language-tag ids are filtered from
    // the ids, but the timings are copied whole.
    for (auto id = accumulatedTokenIds_.begin() + static_cast<std::ptrdiff_t>(snapshot.tokenCount);
         id != accumulatedTokenIds_.end(); ++id)
      if (!loaded->config.langTagTokenIds.contains(*id)) newIds.push_back(*id);
    std::vector<TokenTiming> newTimings(
        accumulatedTokenTimings_.begin() + static_cast<std::ptrdiff_t>(snapshot.timingCount),
        accumulatedTokenTimings_.end());
    // Timings past the span end are clamped to endTime with a one-frame duration, so tokens from
    // the zero padding stay inside the span.
    for (TokenTiming& timing : newTimings)
      if (timing.startTime > endTime) {
        timing.startTime = endTime;
        timing.endTime = endTime + frameSeconds;
      }
    // Both arrays go back to their pre-rescue contents whether or not anything is spliced in.
    accumulatedTokenIds_.resize(snapshot.tokenCount);
    accumulatedTokenTimings_.resize(snapshot.timingCount);

    const std::string seconds = secondsText(static_cast<double>(span.size()) / sampleRate);
    const bool lexical = std::any_of(newIds.begin(), newIds.end(), [&](std::int64_t id) {
      return containsLexicalContent(tokenizer.rawToken(id).value_or(std::string()));
    });
    if (!lexical) {
      logger_.info("Blank-span rescue found no lexical content in a " + seconds + " span at frame " +
                   std::to_string(spanStartFrame));
    } else {
      // The splice point is the first rescued token's time, or the span start when no timing was
      // produced.
      const double anchor = newTimings.empty()
                                ? static_cast<double>(std::max<std::int64_t>(spanStartFrame, 0)) * frameSeconds
                                : newTimings.front().startTime;
      // later is the first existing timing after the anchor, and j is the number of timings before
      // it.
      const auto later = std::find_if(accumulatedTokenTimings_.begin(), accumulatedTokenTimings_.end(),
                                      [&](const TokenTiming& timing) { return timing.startTime > anchor; });
      const auto j = static_cast<std::size_t>(later - accumulatedTokenTimings_.begin());
      std::size_t i = accumulatedTokenIds_.size();
      std::size_t wordsBefore = 0;
      // The loop picks the id index that has exactly j non-tag ids before it. If there is no such
      // index, i stays at the end and the rescued ids are appended.
      for (std::size_t k = 0; k < accumulatedTokenIds_.size(); ++k) {
        if (loaded->config.langTagTokenIds.contains(accumulatedTokenIds_[k])) continue;
        if (wordsBefore == j) {
          i = k;
          break;
        }
        ++wordsBefore;
      }
      accumulatedTokenIds_.insert(accumulatedTokenIds_.begin() + static_cast<std::ptrdiff_t>(i), newIds.begin(),
                                  newIds.end());
      accumulatedTokenTimings_.insert(later, newTimings.begin(), newTimings.end());
      ++rescue_.blankRescueCount;
      logger_.info("Blank-span rescue recovered " + std::to_string(newIds.size()) + " token(s) from a " + seconds +
                   " span at frame " + std::to_string(spanStartFrame));
      // The callback and transcript are captured under the lock but the callback runs after
      // release, so it can call into the manager without deadlocking.
      if (snapshot.partialCallback) {
        callback = snapshot.partialCallback;
        transcript = tokenizer.decode(accumulatedTokenIds_).text;
      }
    }
    restore();
  }
  if (callback) callback(transcript);
}

}  // namespace tessaro
