/*
 * Turns mono audio into one row of natural-log mel band values per hop-spaced frame. The periodic
 * Hann window and the HTK-style triangular filterbank are built once as function-local statics.
 * The dense bank is then copied into a row-major sparse matrix, and the constructor touches both
 * so the first extract() does no table building. extract() mirror-pads the audio by half a window
 * on each side and turns each windowed frame into one column of spectral magnitudes. It then
 * multiplies every column by the sparse bank in one product, floors and logs the result, and
 * copies each column out as a frame.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsMelExtractor.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsConstants.h"

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaro {
namespace {

constexpr int kFft = LuxTtsConstants::nFFT;
constexpr int kHop = LuxTtsConstants::hopLength;
constexpr int kMels = LuxTtsConstants::nMels;
// A real transform of kFft points gives kFft/2 + 1 bins, from 0 Hz up to the Nyquist frequency;
// 1024 points give 513 bins.
constexpr int kBins = kFft / 2 + 1;
// Half a window: the padding on each side, which centres frame f's window on audio sample f·kHop.
constexpr int kHalf = kFft / 2;

std::vector<float> periodicHannWindow(int length) {
  std::vector<float> window(static_cast<std::size_t>(length));
  // Dividing by length rather than length − 1 makes this a periodic window with no repeated end
  // zero; length 4 gives 0, 0.5, 1, 0.5.
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(length);
  for (int i = 0; i < length; ++i) window[static_cast<std::size_t>(i)] = 0.5f * (1.0f - std::cos(step * static_cast<float>(i)));
  return window;
}

std::vector<float> htkMelFilterbank(int nFFT, int nMels, int sampleRate) {
  const double nyquist = sampleRate / 2.0;
  // The HTK mel scale, mel = 2595·log10(1 + f/700); this is the Nyquist frequency on that scale.
  const double highestMel = 2595.0 * std::log10(1.0 + nyquist / 700.0);
  std::vector<double> edges(static_cast<std::size_t>(nMels) + 2);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    // nMels + 2 edges sit equally spaced in mel from 0 to highestMel and are converted back to Hz;
    // band b uses edges b, b+1 and b+2 as its left foot, peak and right foot.
    const double mel = highestMel * static_cast<double>(i) / static_cast<double>(nMels + 1);
    edges[i] = 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
  }
  const int bins = nFFT / 2 + 1;
  std::vector<float> weights(static_cast<std::size_t>(nMels) * static_cast<std::size_t>(bins));
  for (int b = 0; b < nMels; ++b) {
    const double low = edges[static_cast<std::size_t>(b)];
    const double centre = edges[static_cast<std::size_t>(b) + 1];
    const double high = edges[static_cast<std::size_t>(b) + 2];
    for (int k = 0; k < bins; ++k) {
      // Bin k's frequency is k·nyquist/(nFFT/2), so bin 0 is 0 Hz and the last bin is the Nyquist
      // frequency.
      const double frequency = nyquist * static_cast<double>(k) / static_cast<double>(nFFT / 2);
      const double rising = (frequency - low) / (centre - low);
      const double falling = (high - frequency) / (high - centre);
      // The smaller of the two slopes forms the triangle: 1 at the peak, 0 at either foot, and
      // negative outside, which the next line clamps to exactly 0. Peaks are not area-normalised.
      const double weight = std::min(rising, falling);
      weights[static_cast<std::size_t>(b) * static_cast<std::size_t>(bins) + static_cast<std::size_t>(k)] =
          weight > 0.0 ? static_cast<float>(weight) : 0.0f;
    }
  }
  // The weights are band-major: band b's weight for bin k sits at b·bins + k.
  return weights;
}

}  // namespace

const std::vector<float>& LuxTtsMelExtractor::hannWindow() {
  // The static is built on first call, with initialisation the language makes thread-safe, and is
  // then shared by every extractor.
  static const std::vector<float> window = periodicHannWindow(kFft);
  return window;
}

const std::vector<float>& LuxTtsMelExtractor::melFilterbank() {
  static const std::vector<float> bank = htkMelFilterbank(kFft, kMels, LuxTtsConstants::melSampleRate);
  return bank;
}

namespace {

// The bank's non-zero weights: each band's triangle spans only the bins
// between its neighbours' peaks, about 2 × 513 weights in all.
using SparseBank = Eigen::SparseMatrix<float, Eigen::RowMajor>;

const SparseBank& sparseFilterbank() {
  static const SparseBank bank = [] {
    const auto& dense = LuxTtsMelExtractor::melFilterbank();
    std::vector<Eigen::Triplet<float>> weights;
    for (int b = 0; b < kMels; ++b) {
      for (int k = 0; k < kBins; ++k) {
        const float weight = dense[static_cast<std::size_t>(b) * kBins + static_cast<std::size_t>(k)];
        // An exact zero test is enough because the dense builder writes a literal 0.0f for every
        // clamped weight.
        if (weight != 0.0f) weights.emplace_back(b, k, weight);
      }
    }
    SparseBank matrix(kMels, kBins);
    matrix.setFromTriplets(weights.begin(), weights.end());
    return matrix;
  }();
  return bank;
}

}  // namespace

// Flag 0 asks for a forward transform; a null plan makes extract() return nothing.
LuxTtsMelExtractor::LuxTtsMelExtractor() : fftSetup_(kiss_fftr_alloc(kFft, 0, nullptr, nullptr)) {
  // Forces the shared tables to be built here rather than inside the first extract().
  hannWindow();
  sparseFilterbank();
}

LuxTtsMelExtractor::~LuxTtsMelExtractor() { kiss_fftr_free(fftSetup_); }

// With the 256-sample hop, 24000 samples give (24000 + 128) / 256 = 94 frames; this matches the
// count extract() uses.
int LuxTtsMelExtractor::frameCount(int sampleCount) { return (sampleCount + kHop / 2) / kHop; }

std::vector<std::vector<float>> LuxTtsMelExtractor::extract(std::span<const float> audio) const {
  const auto n = static_cast<int64_t>(audio.size());
  // Below half a hop there would be zero frames, so this returns an empty result, as it also does
  // without a transform plan.
  if (n < kHop / 2 || fftSetup_ == nullptr) return {};
  const auto frames = static_cast<int64_t>((n + kHop / 2) / kHop);

  // Mirror the audio around its first and last samples without repeating
  // them; indexes clamp into the audio when it is shorter than the mirror.
  std::vector<float> padded(static_cast<std::size_t>(n + kFft));
  // The left pad is padded[p] = audio[kHalf − p], so padded[kHalf − 1] is audio[1] and audio[0]
  // appears only once.
  for (int64_t p = 0; p < kHalf; ++p) padded[static_cast<std::size_t>(p)] = audio[static_cast<std::size_t>(std::min(n - 1, kHalf - p))];
  std::copy(audio.begin(), audio.end(), padded.begin() + kHalf);
  for (int64_t j = 0; j < kHalf; ++j) {
    // The right pad starts at audio[n − 2] and walks backwards, clamped at sample 0 for short
    // audio.
    padded[static_cast<std::size_t>(kHalf + n + j)] = audio[static_cast<std::size_t>(std::max<int64_t>(0, n - 2 - j))];
  }

  const Eigen::Map<const Eigen::ArrayXf> window(hannWindow().data(), kFft);
  Eigen::ArrayXf frame(kFft);
  std::vector<kiss_fft_cpx> spectrum(kBins);
  Eigen::MatrixXf magnitudes(kBins, frames);
  for (int64_t f = 0; f < frames; ++f) {
    // Frame f reads padded[f·kHop, f·kHop + kFft). The last frame starts below n, so it stays
    // inside the n + kFft padded samples.
    frame = Eigen::Map<const Eigen::ArrayXf>(padded.data() + f * kHop, kFft) * window;
    kiss_fftr(fftSetup_, frame.data(), spectrum.data());
    // A kiss_fft_cpx holds r then i, so the spectrum reads as interleaved floats; the stride-2
    // maps pick out the real and imaginary parts.
    const float* bins = &spectrum.front().r;
    const Eigen::Map<const Eigen::ArrayXf, 0, Eigen::InnerStride<2>> re(bins, kBins);
    const Eigen::Map<const Eigen::ArrayXf, 0, Eigen::InnerStride<2>> im(bins + 1, kBins);
    // These are magnitudes, not power.
    magnitudes.col(f) = (re.square() + im.square()).sqrt().matrix();
  }

  // The band sums of every frame as one product; zero weights are skipped,
  // which changes no sum.
  Eigen::MatrixXf energies = sparseFilterbank() * magnitudes;  // one column of 100 bands per frame
  // The floor keeps the logarithm finite for bands with zero energy.
  energies = energies.array().max(LuxTtsConstants::logMelFloor).log().matrix();

  std::vector<std::vector<float>> result(static_cast<std::size_t>(frames));
  for (int64_t f = 0; f < frames; ++f) {
    // Eigen matrices are column-major by default, so each frame's kMels values are contiguous.
    const float* column = energies.col(f).data();
    result[static_cast<std::size_t>(f)].assign(column, column + kMels);
  }
  return result;
}

}  // namespace tessaro
