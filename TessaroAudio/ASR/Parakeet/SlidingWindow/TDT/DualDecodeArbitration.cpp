// Dual-decode arbitration: chunk 0 once, a probe of up to three chunk
// positions under the three plans, one decision, the rest under the chosen
// plan only. Everything runs one chunk after another on a single worker; no
// seam-gap repair on this path.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/DualDecodeArbitration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessaro {
namespace {

// Each chunk reads at most this many samples, warm-up included, and the stride between chunk
// starts is derived from it; a warm-up prefix shrinks the kept part rather than growing the read.
constexpr int64_t arbitrationChunkSamples = 239360;
// warmupFor takes min(start, this cap), so a prefix never reaches before sample 0. A chunk
// starting at 5000 gets 5000 samples of warm-up; one at 100000 gets 8960.
constexpr int64_t warmupPrefixCapSamples = 8960;
// The probe covers chunk positions 1 to 3 after chunk 0. The count used is min(planA.size(), 4) −
// 1, so 2 chunks give one probe and 10 chunks give three.
constexpr int64_t maxProbePositions = 3;

// The final return only covers an enum value outside the three listed.
std::string_view letter(DualDecodePlan plan) {
  switch (plan) {
    case DualDecodePlan::a: return "A";
    case DualDecodePlan::b: return "B";
    case DualDecodePlan::c: return "C";
  }
  return "A";
}

}  // namespace

// Lists are appended in probe-position order, so list j of one tally and list j of another come
// from the same position; dualDecodeFigures relies on that pairing.
void DualDecodeProbeTally::add(const ChunkTranscript& list) {
  lists.push_back(list);
  tokenCount += static_cast<int64_t>(list.size());
  for (const ChunkToken& token : list) confidenceSum += token.confidence;
}

// When A has no tokens, ratios and agreement keep their defaults of 1. Each A token counts once
// however many C tokens match it, and one C token may confirm several A tokens. Example: A's lists
// hold 4 tokens and 3 have a C token with the same id within tolerance, so agreement = 0.75.
DualDecodeFigures dualDecodeFigures(const DualDecodeProbeTally& a, const DualDecodeProbeTally& b,
                                    const DualDecodeProbeTally& c, int64_t toleranceFrames) {
  DualDecodeFigures figures;
  figures.nA = a.tokenCount;
  figures.nB = b.tokenCount;
  figures.nC = c.tokenCount;
  auto mean = [](const DualDecodeProbeTally& tally) {
    return tally.tokenCount > 0 ? tally.confidenceSum / static_cast<float>(tally.tokenCount)
                                : -std::numeric_limits<float>::infinity();
  };
  figures.confA = mean(a);
  figures.confB = mean(b);
  figures.confC = mean(c);
  if (figures.nA > 0) {
    const auto nA = static_cast<float>(figures.nA);
    figures.ratioB = static_cast<float>(figures.nB) / nA;
    figures.ratioC = static_cast<float>(figures.nC) / nA;
    int64_t matched = 0;
    for (std::size_t j = 0; j < a.lists.size(); ++j) {
      const ChunkTranscript* twins = j < c.lists.size() ? &c.lists[j] : nullptr;
      for (const ChunkToken& token : a.lists[j]) {
        // A list of A with no C list at the same position confirms nothing, but its tokens still
        // count in nA.
        if (twins == nullptr) continue;
        const bool confirmed = std::any_of(twins->begin(), twins->end(), [&](const ChunkToken& other) {
          return other.token == token.token && std::abs(other.timestamp - token.timestamp) <= toleranceFrames;
        });
        if (confirmed) ++matched;
      }
    }
    figures.agreement = static_cast<float>(matched) / nA;
  }
  return figures;
}

// The checks run in order and the first that holds wins. Example: nA=100, nC=120 (ratioC 1.2),
// agreement 0.8, confA 0.90, confC 0.88 selects C. With nA=0 the first two checks fail and ratioB
// stays 1, so the result is A.
DualDecodePlan chooseDualDecodePlan(const DualDecodeFigures& f) {
  const float lowerBand = f.confA - 0.03f;
  const float upperBand = f.confA + 0.03f;
  const float confidenceBar = f.confA + 0.001f;
  if (f.nA > 0 && f.ratioC >= 1.15f && f.agreement >= 0.75f && f.confC >= lowerBand && f.confC <= upperBand)
    return DualDecodePlan::c;
  // This check comes before the confidence test, so a B that drops many tokens cannot win on
  // confidence alone. A B with no tokens has ratioB 0 and lands here whenever A has tokens.
  if (f.nA > 0 && f.ratioB < 0.6f) return DualDecodePlan::a;
  if (f.ratioB <= 0.9f && f.confB > confidenceBar) return DualDecodePlan::b;
  return DualDecodePlan::a;
}

// std::to_chars without a precision argument writes the shortest text that reads back to the same
// float. 1.0f gives "1", which becomes "1.0". 1e20f gives "1e+20", which already holds an 'e' and
// is left as it is.
std::string shortestFloatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Example: "[dual-decode probe] A=(n=40, conf=0.9) B=(n=38, conf=0.92) C=(n=41, conf=0.89)
// B/A=0.95 C/A=1.025 C-agree=0.8 -> A".
std::string dualDecodeProbeLogLine(const DualDecodeFigures& f, DualDecodePlan plan) {
  auto plan_ = [](std::string_view name, int64_t n, float conf) {
    return std::string(name) + "=(n=" + std::to_string(n) + ", conf=" + shortestFloatText(conf) + ")";
  };
  return "[dual-decode probe] " + plan_("A", f.nA, f.confA) + " " + plan_("B", f.nB, f.confB) + " " +
         plan_("C", f.nC, f.confC) + " B/A=" + shortestFloatText(f.ratioB) + " C/A=" + shortestFloatText(f.ratioC) +
         " C-agree=" + shortestFloatText(f.agreement) + " -> " + std::string(letter(plan));
}

ASRResult ChunkProcessor::processWithDualDecodeArbitration(ChunkRecognizer& recognizer,
                                                           const std::vector<ChunkWorker*>& workers,
                                                           int64_t decoderLayers, int64_t modelSamples,
                                                           std::chrono::steady_clock::time_point startTime,
                                                           const ChunkProgressHandler& progressHandler,
                                                           std::optional<Language> language,
                                                           const platform::CancellationToken& cancellation) const {
  const AppLogger callLogger("ChunkProcessor");
  const int64_t total = totalSamples;
  // All three plans share this one stride. A and B differ only in the flag passed; C places its
  // starts evenly.
  const int64_t stride = strideSamples(arbitrationChunkSamples);
  const int64_t speechEnd = speechEndSamples();
  const auto planA = silenceAlignedChunkStarts(arbitrationChunkSamples, stride, false);
  const auto planB = silenceAlignedChunkStarts(arbitrationChunkSamples, stride, true);
  const auto planC = regularChunkStarts(stride);
  // Only one worker decodes, however many are passed; the recognizer itself is used when the list
  // is empty.
  ChunkWorker& decoder = workers.empty() ? static_cast<ChunkWorker&>(recognizer) : *workers.front();

  // One chunk of `warmup` samples before `start` plus its kept audio; the
  // final chunk reaches further back so that it fills the model window.
  auto decodeOneChunk = [&](int64_t start, int64_t warmup) -> ChunkTranscript {
    // The kept span after the warm-up is never shorter than one frame. Example: warm-up 8960 keeps
    // 230400 samples.
    int64_t core = std::max(arbitrationChunkSamples - warmup, samplesPerFrame);
    const int64_t remaining = std::min(total, speechEnd) - start;
    // When the final chunk does not fill the window and audio lies before it, the warm-up grows
    // backwards. The added warm-up is the unused window rounded down to whole frames, capped at
    // `start` rounded down to whole frames so the read never starts before sample 0.
    if (start + core >= total && start >= 1 && remaining >= 1) {
      const int64_t spare = ((arbitrationChunkSamples - remaining) / samplesPerFrame) * samplesPerFrame;
      if (spare >= 1) {
        warmup = std::max(warmup, std::min(spare, (start / samplesPerFrame) * samplesPerFrame));
        core = std::max(arbitrationChunkSamples - warmup, samplesPerFrame);
      }
    }
    const int64_t nominalEnd = start + core;
    if (start >= std::min(nominalEnd, total)) return {};
    // A chunk that reaches the end of the recording is cut at the speech end, so audio after it is
    // never read.
    const int64_t end = nominalEnd < total ? nominalEnd : std::min(speechEnd, total);
    if (start >= end) return {};
    const int64_t readStart = start - warmup;
    const int64_t count = end - readStart;
    std::vector<float> samples = readSamples(readStart, count);
    // Each chunk starts from a fresh decoder state, so chunks decode independently and in any
    // plan.
    TdtDecoderState state = TdtDecoderState::make(decoderLayers);
    state.reset();
    // Short reads are zero-padded up to the model length. A read longer than that is kept whole,
    // and originalLength still carries the real count.
    samples.resize(static_cast<std::size_t>(std::max(modelSamples, count)), 0.0f);

    ChunkInferenceRequest request;
    request.originalLength = count;
    // The count is rounded up to frames, so a read of 2.5 frames counts as 3.
    request.actualAudioFrames = static_cast<int64_t>(std::ceil(static_cast<double>(count) / static_cast<double>(samplesPerFrame)));
    // Reaching the speech end counts as reaching the end: a widened final
    // chunk ends exactly there, and its last frames must be flushed.
    request.isLastChunk = nominalEnd >= std::min(total, speechEnd);
    // With a warm-up, frames are counted from the read start so that timestamps stay on the global
    // timeline. Emission is limited to frames from the kept start onward.
    request.globalFrameOffset = (warmup >= 1 ? readStart : start) / samplesPerFrame;
    request.language = language;
    if (warmup >= 1) {
      request.emitTokensAfterGlobalFrame = start / samplesPerFrame;
      request.initialTimeIndexOverride = 0;
    }
    return chunkTranscript(decoder.executeMLInferenceWithTimings(samples, request, state, cancellation));
  };
  // Only decisions that ask for a prefix get a warm-up; chunk 0 and plans A and C always decode
  // without one.
  auto warmupFor = [](const ChunkStartDecision& decision) {
    return decision.useWarmupPrefix ? std::min(decision.start, warmupPrefixCapSamples) : 0;
  };

  const auto countA = static_cast<int64_t>(planA.size());
  // Progress is measured against A's chunk count and clamped to 1, since B or C may have more
  // chunks.
  auto report = [&](int64_t done) {
    if (progressHandler) progressHandler(std::min(static_cast<double>(done) / static_cast<double>(countA), 1.0));
  };

  std::vector<ChunkTranscript> chunks;
  chunks.reserve(planA.size());
  // Chunk 0 is decoded once at A's first start and serves as chunk 0 for every plan; planA must
  // not be empty.
  chunks.push_back(decodeOneChunk(planA.front().start, 0));
  report(1);

  const int64_t probes = std::min<int64_t>(countA, maxProbePositions + 1) - 1;
  DualDecodeProbeTally tallyA, tallyB, tallyC;
  for (int64_t i = 1; i <= probes; ++i) {
    cancellation.throwIfCancelled();
    const auto at = static_cast<std::size_t>(i);
    const ChunkTranscript listA = decodeOneChunk(planA[at].start, 0);
    tallyA.add(listA);
    if (at < planB.size()) {
      const int64_t w = warmupFor(planB[at]);
      // When B's chunk is the same as A's (same start, no warm-up), A's transcript is reused
      // instead of decoding again. When B has no chunk at this position, A's list is tallied for
      // it; C follows the same two rules below.
      tallyB.add(w == 0 && planB[at].start == planA[at].start ? listA : decodeOneChunk(planB[at].start, w));
    } else {
      tallyB.add(listA);
    }
    if (at < planC.size() && planC[at].start != planA[at].start)
      tallyC.add(decodeOneChunk(planC[at].start, 0));
    else
      tallyC.add(listA);
  }

  // The tolerance is half the overlap, in whole frames. Example: 2.0 s overlap at 0.08 s per frame
  // gives floor(25) / 2 = 12 frames.
  const auto tolerance = static_cast<int64_t>(std::floor(overlapSeconds / secondsPerFrame)) / 2;
  const DualDecodeFigures figures = dualDecodeFigures(tallyA, tallyB, tallyC, tolerance);
  const DualDecodePlan winner = chooseDualDecodePlan(figures);
  callLogger.debug(dualDecodeProbeLogLine(figures, winner));

  // The winner's probe transcripts are kept rather than decoded again. Where the winner's plan was
  // shorter, its tally holds A's lists.
  const DualDecodeProbeTally& chosenTally =
      winner == DualDecodePlan::a ? tallyA : (winner == DualDecodePlan::b ? tallyB : tallyC);
  const auto& chosenPlan = winner == DualDecodePlan::a ? planA : (winner == DualDecodePlan::b ? planB : planC);
  chunks.insert(chunks.end(), chosenTally.lists.begin(), chosenTally.lists.end());
  if (countA > 1) report(probes + 1);
  // Decoding resumes at the first position after the probe, in the chosen plan's own positions;
  // only plan B gets warm-up prefixes here.
  for (auto k = static_cast<std::size_t>(probes + 1); k < chosenPlan.size(); ++k) {
    cancellation.throwIfCancelled();
    const int64_t w = winner == DualDecodePlan::b ? warmupFor(chosenPlan[k]) : 0;
    chunks.push_back(decodeOneChunk(chosenPlan[k].start, w));
    report(static_cast<int64_t>(k) + 1);
  }

  auto byTimestamp = [](const ChunkToken& x, const ChunkToken& y) { return x.timestamp < y.timestamp; };
  ChunkTranscript merged;
  // With a single chunk the tokens are only sorted. With several, chunks are merged pairwise from
  // the left, stable-sorted so that tokens with equal timestamps keep their merge order, and then
  // word duplicates at the seams are collapsed.
  if (chunks.size() == 1) {
    merged = chunks.front();
    std::stable_sort(merged.begin(), merged.end(), byTimestamp);
  } else if (chunks.size() > 1) {
    const TokenVocabulary& vocabulary = recognizer.vocabulary();
    const auto safe = spliceSafeTokenIds(vocabulary);
    const auto caseMap = caseVariantCanonicalIds(vocabulary);
    merged = chunks.front();
    for (std::size_t i = 1; i < chunks.size(); ++i) merged = mergeChunks(merged, chunks[i], safe, caseMap);
    std::stable_sort(merged.begin(), merged.end(), byTimestamp);
    merged = collapseSeamWordDuplicates(merged, vocabulary);
  }
  return makeResult(recognizer, merged, startTime);
}

}  // namespace tessaro
