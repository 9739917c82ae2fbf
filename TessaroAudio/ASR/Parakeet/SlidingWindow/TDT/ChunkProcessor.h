#pragma once
// Long audio: a recording above one model window is cut into overlapping
// chunks whose starts sit on quiet points where the audio allows, the chunks
// are decoded by a pool of workers, their transcripts merged at the seams,
// and words both chunks lost at a seam decoded again from a fresh window.
//
// A value over a sample source; it keeps no state between calls, and every
// const operation may run on several threads at once.
//
// Units: positions are sample indices at 16 kHz; a token's `timestamp` and
// `duration` are encoder frames of 1,280 samples (80 ms) counted from the
// start of the recording.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorRecognizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSampleSource.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaro {

// The unit of every transcript on the long-audio path.
struct ChunkToken {
  int64_t token = 0;
  int64_t timestamp = 0;  // encoder frame of the whole recording
  float confidence = 0;
  int64_t duration = 0;   // frames
  bool operator==(const ChunkToken&) const = default;
};

using ChunkTranscript = std::vector<ChunkToken>;
// Ids at which a transcript may be cut: word starts, punctuation, symbols.
using SpliceSafeTokenIds = std::unordered_set<int64_t>;
// Id → the id of the same text in lower case (or the group's representative).
using CaseVariantCanonicalIds = std::unordered_map<int64_t, int64_t>;
// Receives fractions in 0…1 on the transcribing thread.
using ChunkProgressHandler = std::function<void(double)>;

class ChunkProcessor {
public:
  static constexpr int64_t samplesPerFrame = 1280;
  static constexpr int64_t planSampleRate = 16000;  // the plan's own constant, not the configured rate
  static constexpr int64_t maxModelSamples = 240000;
  static constexpr int64_t windowReserveSamples = 160;
  static constexpr int64_t minimumSeamOverlapSamples = 7680;
  static constexpr double secondsPerFrame = 0.08;

  struct ChunkStartDecision {
    int64_t start = 0;             // where the chunk's kept audio begins
    bool useWarmupPrefix = false;  // decode with audio before `start` as a warm-up
    bool operator==(const ChunkStartDecision&) const = default;
  };

  struct ChunkLayout {
    int64_t chunkSamples = 0;
    int64_t strideSamples = 0;
    int64_t melContextSamples = 0;   // read before every chunk after the first
    int64_t warmupPrefixSamples = 0;
    bool operator==(const ChunkLayout&) const = default;
  };

  // `overlapSeconds` must be finite (std::invalid_argument otherwise).
  ChunkProcessor(std::shared_ptr<const AudioSampleSource> sampleSource, int64_t totalSamples, AppLogger logger,
                 double overlapSeconds = 2.0, int64_t melContextSamples = 1280, int64_t noMelWarmupPrefixFrames = 0);

  // The processor the recognizer builds over a whole source: overlap 2 s,
  // mel context of one frame, no warm-up prefix, category "ChunkProcessor".
  static ChunkProcessor forSource(std::shared_ptr<const AudioSampleSource> sampleSource);

  std::shared_ptr<const AudioSampleSource> sampleSource;
  int64_t totalSamples;
  AppLogger logger;
  double overlapSeconds;
  int64_t melContextSamples;
  int64_t noMelWarmupPrefixFrames;

  // ---- Chunk plan ----

  ChunkLayout chunkLayout(bool melChunkContext, bool modelIsV3) const;
  int64_t strideSamples(int64_t chunkSamples) const;
  // 0 and every multiple of the stride below totalSamples; never empty.
  std::vector<ChunkStartDecision> regularChunkStarts(int64_t strideSamples) const;
  // One start per nominal stride position, each moved onto the quietest frame
  // nearby; consecutive chunks always overlap by at least 7,680 samples.
  std::vector<ChunkStartDecision> silenceAlignedChunkStarts(int64_t chunkSamples, int64_t strideSamples,
                                                            bool canUseWarmupPrefix) const;
  // The end of the last 1,280-sample window (stepping back from the end) whose
  // RMS reaches 0.0005; totalSamples for a recording quiet throughout.
  int64_t speechEndSamples() const;
  // False only when the first 3,200 samples after `position` are quiet.
  bool shouldUseWarmupPrefix(int64_t position) const;
  // Mean square of [centre − half, centre + half) clipped to the recording.
  float boundaryEnergyScore(int64_t centre, int64_t halfWindowSamples) const;

  // ---- Merging ----

  // Joins two chunk transcripts that overlap in time into one. `left` is the
  // transcript merged so far.
  ChunkTranscript mergeChunks(const ChunkTranscript& left, const ChunkTranscript& right,
                              const std::optional<SpliceSafeTokenIds>& spliceSafeTokenIds,
                              const std::optional<CaseVariantCanonicalIds>& caseVariantCanonicalIds) const;
  // Absent for an empty vocabulary.
  static std::optional<SpliceSafeTokenIds> spliceSafeTokenIds(const TokenVocabulary& vocabulary);
  // Every character is Unicode punctuation or a symbol (false for "").
  static bool isSpliceSafePiece(std::string_view piece);
  // Absent for an empty vocabulary or when no two ids differ only in case.
  static std::optional<CaseVariantCanonicalIds> caseVariantCanonicalIds(const TokenVocabulary& vocabulary);
  // Raises every timestamp below its predecessor's to it.
  static ChunkTranscript enforceMonotonicTimestamps(ChunkTranscript tokens);
  // Drops one word of a pair that a seam left doubled in two capitalisations;
  // the lower-case spelling survives.
  ChunkTranscript collapseSeamWordDuplicates(const ChunkTranscript& tokens, const TokenVocabulary& vocabulary) const;

  // ---- Seam-gap repair ----

  // 0.3 × the 75th-percentile frame RMS of the recording, within 0.0005…0.008.
  float adaptiveSpeechRmsThreshold() const;
  // Seconds of complete frames in [from, to) whose RMS exceeds `threshold`.
  double speechLikeSeconds(int64_t from, int64_t to, float threshold) const;
  // Decodes fresh windows over stretches of speech that the merged transcript
  // skips and splices what they hold back in. Throws the worker's errors.
  ChunkTranscript repairSeamGaps(const ChunkTranscript& tokens, ChunkWorker& worker, int64_t decoderLayers,
                                 int64_t maxModelSamples, double minGapSeconds, float speechRmsThreshold,
                                 const std::optional<SpliceSafeTokenIds>& spliceSafeTokenIds,
                                 const TokenVocabulary& vocabulary, std::optional<Language> language,
                                 const platform::CancellationToken& cancellation = {}) const;

  // ---- Transcription ----

  // Decodes the whole recording on a pool of `config().parallelChunkConcurrency()`
  // workers (worker 0 is `recognizer`), merges, repairs and assembles one
  // result; or hands it to dual-decode arbitration when the configuration
  // asks for it. Blocks the calling thread. On any error (a worker's, a
  // cancellation) the other chunks are cancelled and waited for, and the first
  // error is thrown; no partial result.
  ASRResult process(ChunkRecognizer& recognizer, std::chrono::steady_clock::time_point startTime,
                    const ChunkProgressHandler& progressHandler, std::optional<Language> language,
                    const platform::CancellationToken& cancellation = {}) const;

  // Three chunk plans probed on a few chunks, the rest decoded under the best
  // one, one chunk after another on the first worker (or `recognizer` when
  // there is none). Throws like process().
  ASRResult processWithDualDecodeArbitration(ChunkRecognizer& recognizer, const std::vector<ChunkWorker*>& workers,
                                             int64_t decoderLayers, int64_t maxModelSamples,
                                             std::chrono::steady_clock::time_point startTime,
                                             const ChunkProgressHandler& progressHandler,
                                             std::optional<Language> language,
                                             const platform::CancellationToken& cancellation = {}) const;

  // The text, timings and confidence of final tokens, as both transcription
  // paths assemble them.
  ASRResult makeResult(ChunkRecognizer& recognizer, const ChunkTranscript& tokens,
                       std::chrono::steady_clock::time_point startTime) const;

private:
  // Mean square of [begin, end) clipped to the recording; 0 when empty.
  float meanSquare(int64_t begin, int64_t end) const;
  std::vector<float> readSamples(int64_t offset, int64_t count) const;
};

// Turns a hypothesis into token tuples. Throws ASRError.processingFailed
// ("Token, timestamp, and confidence arrays are misaligned") when the ids,
// timestamps and confidences differ in count; durations of another count
// become zeros. Empty for an empty hypothesis or encoder length 0.
ChunkTranscript chunkTranscript(const ChunkInferenceResult& result);

}  // namespace tessaro
