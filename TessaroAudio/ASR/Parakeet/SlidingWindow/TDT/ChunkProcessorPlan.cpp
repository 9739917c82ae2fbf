// The chunk plan: chunk length, stride, silence-aligned starts, warm-up test
// and speech end. Only arithmetic on positions plus short energy reads.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaro {
namespace {

// Radii of the wide and narrow start searches, in frames.
constexpr int64_t wideSearchFrames = 50;
constexpr int64_t narrowSearchFrames = 6;
// Half-width in samples of each energy window; the ratios below are compared against the median
// candidate energy.
constexpr int64_t energyHalfWindow = 1280;
constexpr float wideQuietRatio = 0.05f;
constexpr float narrowQuietRatio = 0.35f;
constexpr float loudBoundaryRatio = 0.8f;
constexpr int64_t warmupProbeWindow = 320;
constexpr int64_t warmupProbeSpan = 3200;
constexpr float warmupProbeRms = 0.003f;
constexpr float speechEndRms = 0.0005f;

// Rounds down to a whole frame: 2.5 frames' worth of samples becomes 2 frames' worth.
int64_t floorToFrame(int64_t samples) {
  return (samples / ChunkProcessor::samplesPerFrame) * ChunkProcessor::samplesPerFrame;
}

}  // namespace

ChunkProcessor::ChunkProcessor(std::shared_ptr<const AudioSampleSource> source, int64_t total, AppLogger log,
                               double overlap, int64_t melContext, int64_t noMelWarmupFrames)
    : sampleSource(std::move(source)),
      totalSamples(total),
      logger(std::move(log)),
      overlapSeconds(overlap),
      melContextSamples(melContext),
      noMelWarmupPrefixFrames(noMelWarmupFrames) {
  // A non-finite overlap would poison every stride and overlap window computed from it, so
  // construction rejects it.
  if (!std::isfinite(overlapSeconds)) throw std::invalid_argument("ChunkProcessor: overlapSeconds must be finite");
}

// Defaults: 2.0 s overlap, 1280 samples of mel context, and no warm-up prefix frames.
ChunkProcessor ChunkProcessor::forSource(std::shared_ptr<const AudioSampleSource> source) {
  const int64_t total = source->sampleCount();
  return ChunkProcessor(std::move(source), total, AppLogger("ChunkProcessor"), 2.0, 1280, 0);
}

std::vector<float> ChunkProcessor::readSamples(int64_t offset, int64_t count) const {
  // A negative count yields an empty buffer instead of a huge allocation; the buffer starts zeroed
  // before the source copies into it.
  std::vector<float> buffer(static_cast<std::size_t>(std::max<int64_t>(count, 0)), 0.0f);
  if (count > 0) sampleSource->copySamples(buffer.data(), offset, count);
  return buffer;
}

// The range is clamped to the audio, and an empty range reads as energy 0.
float ChunkProcessor::meanSquare(int64_t begin, int64_t end) const {
  begin = std::max<int64_t>(begin, 0);
  end = std::min(end, totalSamples);
  if (end <= begin) return 0;
  const std::vector<float> samples = readSamples(begin, end - begin);
  float sum = 0;
  for (float sample : samples) sum += sample * sample;
  return sum / static_cast<float>(samples.size());
}

ChunkProcessor::ChunkLayout ChunkProcessor::chunkLayout(bool melChunkContext, bool modelIsV3) const {
  ChunkLayout layout;
  layout.melContextSamples = melChunkContext ? melContextSamples : 0;
  // The chunk is what the model window holds after the reserve and mel context, never less than
  // one frame, floored to whole frames.
  layout.chunkSamples = floorToFrame(std::max(maxModelSamples - windowReserveSamples - layout.melContextSamples, samplesPerFrame));
  layout.warmupPrefixSamples = (!melChunkContext && modelIsV3) ? noMelWarmupPrefixFrames * samplesPerFrame : 0;
  layout.strideSamples = strideSamples(layout.chunkSamples);
  return layout;
}

// Overlap is the lesser of half a chunk and the requested seconds. With a 160000-sample chunk, a
// 16000 Hz plan rate and 2 s overlap, and if those are whole frames, the overlap is 32000 and the
// stride 128000.
int64_t ChunkProcessor::strideSamples(int64_t chunkSamples) const {
  const auto requested = static_cast<int64_t>(overlapSeconds * static_cast<double>(planSampleRate));
  const int64_t overlap = floorToFrame(std::min(chunkSamples / 2, requested));
  return floorToFrame(std::max(chunkSamples - overlap, samplesPerFrame));
}

std::vector<ChunkProcessor::ChunkStartDecision> ChunkProcessor::regularChunkStarts(int64_t stride) const {
  std::vector<ChunkStartDecision> starts{{0, false}};
  if (stride < 1) return starts;
  // Starts at every multiple of the stride below the total.
  for (int64_t k = 1; k * stride < totalSamples; ++k) starts.push_back({k * stride, false});
  return starts;
}

std::vector<ChunkProcessor::ChunkStartDecision> ChunkProcessor::silenceAlignedChunkStarts(
    int64_t chunkSamples, int64_t stride, bool canUseWarmupPrefix) const {
  const int64_t total = totalSamples;
  std::vector<ChunkStartDecision> starts{{0, false}};
  if (stride < 1) return starts;

  int64_t previous = 0;
  for (int64_t nominal = stride; nominal < total; nominal += stride) {
    const int64_t nominalFrame = nominal / samplesPerFrame;
    const int64_t lastFrame = (total - 1) / samplesPerFrame;
    const int64_t earliest = previous + samplesPerFrame;
    // The latest start keeps at least minimumSeamOverlapSamples of overlap with the previous
    // chunk.
    const int64_t latest = previous + chunkSamples - minimumSeamOverlapSamples;
    // The nominal frame is clamped between one frame after the previous start and that latest
    // start.
    const int64_t defaultStart = std::min(latest, std::max(nominalFrame * samplesPerFrame, earliest));

    // Lowest-energy candidate frame in ±radius, the earliest on ties, and the
    // upper median of every candidate's energy.
    struct Search {
      std::vector<float> energies;
      int64_t best = 0;
      float bestEnergy = 0;
      float median = 0;
    };
    auto search = [&](int64_t radius, int64_t initialBest) {
      Search result;
      result.best = initialBest;
      const int64_t first = std::max<int64_t>(1, nominalFrame - radius);
      const int64_t last = std::min(nominalFrame + radius, lastFrame);
      for (int64_t i = first; i <= last; ++i) {
        const int64_t candidate = i * samplesPerFrame;
        // Candidates must lie after the previous start and no later than latest; frame 0 is never
        // searched.
        if (candidate <= previous || candidate > latest) continue;
        const float energy = meanSquare(candidate - energyHalfWindow, candidate + energyHalfWindow);
        if (result.energies.empty() || energy < result.bestEnergy) {
          result.best = candidate;
          result.bestEnergy = energy;
        }
        result.energies.push_back(energy);
      }
      if (!result.energies.empty()) {
        std::vector<float> sorted = result.energies;
        std::sort(sorted.begin(), sorted.end());
        result.median = sorted[sorted.size() / 2];
      }
      return result;
    };
    auto quiet = [](const Search& s, float ratio) {
      // A candidate is quiet when its energy is at most ratio × median; with a zero median only
      // zero energy qualifies.
      return s.median > 0 ? s.bestEnergy <= ratio * s.median : s.bestEnergy <= 0;
    };

    int64_t chosen = defaultStart;
    bool flag = false;
    // The wide search uses a strict ratio; only when it finds nothing quiet does a narrow search
    // try a looser one, and that path never sets the warm-up flag.
    const Search wide = search(wideSearchFrames, defaultStart);
    if (!wide.energies.empty() && quiet(wide, wideQuietRatio)) {
      chosen = wide.best;
      if (canUseWarmupPrefix) {
        flag = shouldUseWarmupPrefix(wide.best);
        const int64_t handOver = wide.best + chunkSamples - minimumSeamOverlapSamples;
        if (wide.median > 0 && flag && wide.best < defaultStart && handOver < total) {
          // A quiet start whose chunk would hand over in the middle of loud
          // audio is worse than the nominal start when that is loud too.
          const float loud = loudBoundaryRatio * wide.median;
          if (boundaryEnergyScore(defaultStart, energyHalfWindow) > loud &&
              boundaryEnergyScore(handOver, energyHalfWindow) > loud) {
            chosen = defaultStart;
            flag = false;
          }
        }
      }
    } else {
      const Search narrow = search(narrowSearchFrames, defaultStart);
      chosen = (!narrow.energies.empty() && quiet(narrow, narrowQuietRatio)) ? narrow.best : defaultStart;
      flag = false;
    }

    // A start not past the previous one is replaced by previous + stride, capped at the total.
    const int64_t start = chosen > previous ? chosen : std::min(total, previous + stride);
    starts.push_back({start, flag});
    previous = start;
  }
  return starts;
}

// Probes 320-sample windows from position, up to 3200 samples (10 windows). It returns true at the
// first window at or above the RMS floor, or on reaching the end of the audio, and false when the
// whole span is quiet.
bool ChunkProcessor::shouldUseWarmupPrefix(int64_t position) const {
  int64_t offset = 0;
  while (true) {
    const int64_t q = position + offset;
    if (q >= totalSamples) return true;
    const int64_t count = std::min(warmupProbeWindow, totalSamples - q);
    if (std::sqrt(meanSquare(q, q + count)) >= warmupProbeRms) return true;
    offset += count;
    if (offset >= warmupProbeSpan) return false;
  }
}

float ChunkProcessor::boundaryEnergyScore(int64_t centre, int64_t halfWindowSamples) const {
  return meanSquare(centre - halfWindowSamples, centre + halfWindowSamples);
}

// Steps back a frame at a time from the end and returns the end of the last frame at or above the
// RMS floor. Fully quiet audio returns totalSamples, so nothing is trimmed.
int64_t ChunkProcessor::speechEndSamples() const {
  int64_t r = totalSamples;
  while (r >= 1) {
    if (std::sqrt(meanSquare(r - samplesPerFrame, r)) >= speechEndRms) return r;
    if (r <= samplesPerFrame) return totalSamples;
    r = std::max<int64_t>(r - samplesPerFrame, 0);
  }
  return totalSamples;
}

}  // namespace tessaro
