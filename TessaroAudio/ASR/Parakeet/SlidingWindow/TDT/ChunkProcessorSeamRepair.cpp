// Seam-gap repair: after merging, stretches of speech that the transcript
// jumps over are decoded again from a fresh model window and what that window
// finds there is spliced back in. Each attempt costs one or two full-window
// inferences, hence the caps: 32 gaps per recording, each gap start once,
// three passes.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorText.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>

namespace tessaro {
namespace {

namespace text = ChunkProcessorText;
// When every frame is silent the threshold falls back to defaultSpeechRms; otherwise it is clamped
// between the minimum and maximum.
constexpr float defaultSpeechRms = 0.008f;
constexpr float minimumSpeechRms = 0.0005f;
constexpr float maximumSpeechRms = 0.008f;
// A gap is decoded again only if at least this much of it lies in frames louder than the speech
// threshold.
constexpr double speechSecondsNeeded = 0.5;
constexpr int64_t anchorToleranceFrames = 6;
constexpr int maxAttempts = 32;
constexpr int maxPasses = 3;

// Null when the id is not in the vocabulary; otherwise a pointer into the vocabulary's own entry.
const std::string* pieceOf(const TokenVocabulary& vocabulary, int64_t id) {
  const auto found = vocabulary.find(static_cast<int>(id));
  return found == vocabulary.end() ? nullptr : &found->second;
}

// A token that carries a word (or whose text is unknown) anchors a gap.
bool isAnchor(const TokenVocabulary& vocabulary, const ChunkToken& token) {
  const std::string* piece = pieceOf(vocabulary, token.token);
  return piece == nullptr || piece->empty() || !text::isPunctuationOrSymbolOnly(*piece);
}

// A recovered token repeats an anchor when the ids match, or the lowercased pieces match, and they
// lie within 6 frames; with an anchor at frame 100, a token at 106 repeats it but one at 107 does
// not.
bool repeats(const TokenVocabulary& vocabulary, const ChunkToken& token, const ChunkToken& anchor) {
  bool same = token.token == anchor.token;
  if (!same && !vocabulary.empty()) {
    const std::string* a = pieceOf(vocabulary, token.token);
    const std::string* b = pieceOf(vocabulary, anchor.token);
    same = a != nullptr && b != nullptr && text::lowercased(*a) == text::lowercased(*b);
  }
  return same && std::abs(token.timestamp - anchor.timestamp) <= anchorToleranceFrames;
}

}  // namespace

// Returns nothing when there are no tokens or no encoder frames, and throws when timestamps or
// confidences differ in length from the tokens; durations of another length are replaced by 0.
ChunkTranscript chunkTranscript(const ChunkInferenceResult& result) {
  const TdtHypothesis& hypothesis = result.hypothesis;
  if (hypothesis.ySequence.empty() || result.encoderSequenceLength == 0) return {};
  const std::size_t count = hypothesis.ySequence.size();
  if (hypothesis.timestamps.size() != count || hypothesis.tokenConfidences.size() != count)
    throw ASRError::processingFailed("Token, timestamp, and confidence arrays are misaligned");
  const bool withDurations = hypothesis.tokenDurations.size() == count;
  ChunkTranscript tokens;
  tokens.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    tokens.push_back({hypothesis.ySequence[i], hypothesis.timestamps[i], hypothesis.tokenConfidences[i],
                      withDurations ? hypothesis.tokenDurations[i] : 0});
  return tokens;
}

// The 75th-percentile RMS of the non-silent frames, times 0.3, then clamped. Example: with 100
// such frames, index 75 is taken; an RMS of 0.02 gives 0.006, while 0.05 gives 0.015, which is
// clamped to 0.008.
float ChunkProcessor::adaptiveSpeechRmsThreshold() const {
  // Complete frames only, read a block of frames at a time.
  constexpr int64_t framesPerBlock = 256;
  // A trailing partial frame is ignored.
  const int64_t frames = totalSamples / samplesPerFrame;
  std::vector<float> rms;
  std::vector<float> buffer(static_cast<std::size_t>(samplesPerFrame * framesPerBlock));
  for (int64_t first = 0; first < frames; first += framesPerBlock) {
    const int64_t count = std::min(framesPerBlock, frames - first);
    sampleSource->copySamples(buffer.data(), first * samplesPerFrame, count * samplesPerFrame);  // complete frames: fills all it reads
    for (int64_t f = 0; f < count; ++f) {
      // Eight running sums (1,280 is a multiple of 8) so the loop vectorizes;
      // the threshold is a clamped estimate, not sensitive to rounding order.
      float partial[8] = {};
      const float* samples = buffer.data() + f * samplesPerFrame;
      for (int64_t i = 0; i < samplesPerFrame; i += 8)
        for (int lane = 0; lane < 8; ++lane) partial[lane] += samples[i + lane] * samples[i + lane];
      float sum = 0;
      for (float value : partial) sum += value;
      // Frames of exact zeros are skipped so digital silence does not pull the percentile down.
      if (sum == 0) continue;
      rms.push_back(std::sqrt(sum / static_cast<float>(samplesPerFrame)));
    }
  }
  if (rms.empty()) return defaultSpeechRms;
  std::sort(rms.begin(), rms.end());
  const std::size_t index = std::min(rms.size() - 1, static_cast<std::size_t>(static_cast<double>(rms.size()) * 0.75));
  return std::clamp(rms[index] * 0.3f, minimumSpeechRms, maximumSpeechRms);
}

// Only complete frames inside [from, to) are counted; a partial frame at the end adds nothing.
double ChunkProcessor::speechLikeSeconds(int64_t from, int64_t to, float threshold) const {
  int64_t frames = 0;
  for (int64_t s = from; s + samplesPerFrame <= to; s += samplesPerFrame)
    if (std::sqrt(meanSquare(s, s + samplesPerFrame)) > threshold) ++frames;
  return static_cast<double>(frames) * secondsPerFrame;
}

ChunkTranscript ChunkProcessor::repairSeamGaps(const ChunkTranscript& input, ChunkWorker& worker,
                                               int64_t decoderLayers, int64_t modelSamples, double minGapSeconds,
                                               float speechRmsThreshold,
                                               const std::optional<SpliceSafeTokenIds>& safe,
                                               const TokenVocabulary& vocabulary, std::optional<Language> language,
                                               const platform::CancellationToken& cancellation) const {
  // Example: 0.4 s at 0.08 s per frame gives 5 frames; very small settings still require 2.
  const int64_t minimumGap = std::max<int64_t>(2, static_cast<int64_t>(minGapSeconds / secondsPerFrame));
  // The usable window is the model window minus the reserve, rounded down to whole frames and
  // never below one frame.
  const int64_t decodeWindow = std::max(((modelSamples - windowReserveSamples) / samplesPerFrame) * samplesPerFrame, samplesPerFrame);

  // Each decode starts from a freshly zeroed decoder state, so context from earlier windows cannot
  // carry over. It pads the audio with zeros to the model length and offsets frames so timestamps
  // count from the recording's start.
  auto decodeWindowAt = [&](int64_t start) -> ChunkTranscript {
    const int64_t end = std::min(totalSamples, start + decodeWindow);
    cancellation.throwIfCancelled();
    TdtDecoderState state = TdtDecoderState::make(decoderLayers);
    state.reset();
    const int64_t count = end - start;
    if (count <= 0) return {};
    std::vector<float> samples = readSamples(start, count);
    samples.resize(static_cast<std::size_t>(std::max(modelSamples, count)), 0.0f);
    ChunkInferenceRequest request;
    request.originalLength = count;
    request.actualAudioFrames = (count + samplesPerFrame - 1) / samplesPerFrame;
    request.isLastChunk = start + decodeWindow >= totalSamples;
    request.globalFrameOffset = start / samplesPerFrame;
    request.language = language;
    const ChunkInferenceResult result = worker.executeMLInferenceWithTimings(samples, request, state, cancellation);
    try {
      return chunkTranscript(result);
    } catch (const ASRError&) {
      return {};  // lists of different lengths: this window yields nothing
    }
  };
  // Keeps the whole window inside the recording, when possible, and aligns its start to a frame
  // boundary.
  auto clampWindowStart = [&](int64_t start) {
    const int64_t highest = std::max<int64_t>(totalSamples - decodeWindow, 0);
    return (std::clamp<int64_t>(start, 0, highest) / samplesPerFrame) * samplesPerFrame;
  };

  ChunkTranscript working = input;
  std::set<int64_t> attemptedStarts;
  int attempts = 0;
  // Each pass scans the gaps of the current transcript and merges its recoveries only after the
  // scan, so indices stay valid during it; a later pass can find new, smaller gaps between spliced
  // tokens.
  for (int pass = 0; pass < maxPasses; ++pass) {
    ChunkTranscript pending;
    for (std::size_t k = 0; k + 1 < working.size(); ++k) {
      if (attempts >= maxAttempts) break;
      // g is the first frame after token k; a duration of 0 counts as 1.
      const int64_t g = working[k].timestamp + std::max<int64_t>(working[k].duration, 1);
      const int64_t e = working[k + 1].timestamp;
      // A gap start is tried at most once over all passes, so a gap that yielded nothing is not
      // decoded again.
      if (e - g < minimumGap || attemptedStarts.contains(g)) continue;
      const int64_t gapBegin = g * samplesPerFrame;
      const int64_t gapEnd = std::min(totalSamples, e * samplesPerFrame);
      if (gapEnd <= gapBegin || speechLikeSeconds(gapBegin, gapEnd, speechRmsThreshold) < speechSecondsNeeded) continue;
      attemptedStarts.insert(g);

      // Walks outward past punctuation-only tokens to the nearest word token, stopping at either
      // end of the transcript.
      std::size_t leftAnchor = k;
      while (leftAnchor > 0 && !isAnchor(vocabulary, working[leftAnchor])) --leftAnchor;
      std::size_t rightAnchor = k + 1;
      while (rightAnchor + 1 < working.size() && !isAnchor(vocabulary, working[rightAnchor])) ++rightAnchor;

      // The first window starts at the gap and the second is centred on it; the second is decoded
      // only when the first recovers nothing.
      const int64_t windows[2] = {clampWindowStart(gapBegin), clampWindowStart((gapBegin + gapEnd) / 2 - decodeWindow / 2)};
      for (int64_t windowStart : windows) {
        if (std::min(totalSamples, windowStart + decodeWindow) <= windowStart) continue;
        std::deque<ChunkToken> found;
        for (const ChunkToken& token : decodeWindowAt(windowStart))
          if (token.timestamp > g && token.timestamp < e - 1) found.push_back(token);

        // Trimming order: leading tokens outside the safe set go first, then echoes of the left
        // anchor at the front and of the right anchor at the back.
        if (safe) {
          while (!found.empty() && !safe->contains(found.front().token)) found.pop_front();
        }
        while (!found.empty() && repeats(vocabulary, found.front(), working[leftAnchor])) found.pop_front();
        while (!found.empty() && repeats(vocabulary, found.back(), working[rightAnchor])) found.pop_back();
        // A splice must not open with punctuation: leading tokens are dropped until a safe token
        // whose piece carries a word, is unknown, or is empty.
        if (safe) {
          while (!found.empty() && !vocabulary.empty()) {
            if (safe->contains(found.front().token)) {
              const std::string* piece = pieceOf(vocabulary, found.front().token);
              if (piece == nullptr || piece->empty() || !text::isPunctuationOrSymbolOnly(*piece)) break;
            }
            found.pop_front();
          }
        }
        if (!found.empty()) {
          logger.info("Seam-gap repair: recovered " + std::to_string(found.size()) + " tokens in " +
                      secondsText(static_cast<double>(g) * secondsPerFrame) + "\xE2\x80\x93" +
                      secondsText(static_cast<double>(e) * secondsPerFrame) + " gap");
          // The first window that recovers anything wins.
          pending.insert(pending.end(), found.begin(), found.end());
          break;
        }
      }
      // Counts every gap decoded, whether or not it recovered tokens.
      ++attempts;
    }
    // A pass that recovers nothing ends the repair at once.
    if (pending.empty()) return working;
    working.insert(working.end(), pending.begin(), pending.end());
    // The sort is stable, and recoveries are appended after the existing tokens, so at an equal
    // frame the existing token stays first.
    std::stable_sort(working.begin(), working.end(),
                     [](const ChunkToken& a, const ChunkToken& b) { return a.timestamp < b.timestamp; });
  }
  return working;
}

}  // namespace tessaro
