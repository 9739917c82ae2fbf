/*
 * Computes the log-mel features the header describes. The constructor derives the FFT size from
 * the window length, centres the Hann window in it, builds the Slaney filterbank and records each
 * filter's non-zero span. compute() pads and pre-emphasises the audio, then windows and transforms
 * each frame and projects the spectrum through those spans. It takes the log, normalises each mel
 * row over its valid frames and zeroes the rest. padOrTruncate then fits the matrix to a fixed
 * frame count.
 */
#include "TessaroAudio/ASR/Cohere/CohereMelSpectrogram.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tessaro {

namespace {

// 2π as the model's front end takes it: twice single-precision π rounded
// toward zero.
constexpr float twoPi = 6.2831850f;
// Slaney scale: 200/3 Hz per mel below 1 kHz, logarithmic above with this
// step (ln(6.4)/27 in single precision).
constexpr float hertzPerMel = 66.666664f;
constexpr float logStep = 0.06875177f;
// A lower bound for the triangle slopes and widths, so filters whose points coincide never divide
// by zero.
constexpr float denominatorFloor = 1e-10f;

// 500 Hz gives 7.5 mel and 1000 Hz gives 15. 8000 Hz gives 15 + ln 8 / 0.06875 ≈ 45.25.
float hertzToMel(float hertz) {
  if (hertz < 1000.0f) return hertz / hertzPerMel;
  return 15.0f + std::log(hertz / 1000.0f) / logStep;
}

float melToHertz(float mel) {
  if (mel < 15.0f) return hertzPerMel * mel;
  return 1000.0f * std::exp((mel - 15.0f) * logStep);
}

// The unscaled forward transform of one frame, bins 0 … n/2. Holds its own
// scratch (KissFFT's plan carries it), so each call of compute() makes one.
class RealFft {
public:
  // Sizes below 2 get no plan; transform() then copies the single sample.
  explicit RealFft(int64_t n) : n_(n), bins_(static_cast<std::size_t>(n / 2 + 1)) {
    if (n_ >= 2) {
      plan_ = kiss_fftr_alloc(static_cast<int>(n_), 0, nullptr, nullptr);
      if (!plan_) throw std::runtime_error("FFT setup failed for n=" + std::to_string(n_));
    }
  }
  ~RealFft() { kiss_fftr_free(plan_); }
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  // The returned bins live in bins_, so the next call overwrites them.
  const kiss_fft_cpx* transform(const float* frame) {
    if (plan_) {
      kiss_fftr(plan_, frame, bins_.data());
    } else {
      // One point: the transform is the sample itself.
      bins_[0] = {frame[0], 0.0f};
    }
    return bins_.data();
  }

private:
  int64_t n_;
  kiss_fftr_cfg plan_ = nullptr;
  std::vector<kiss_fft_cpx> bins_;
};

// |X|^power from |X|²: the usual powers 2 and 1 without the general pow().
float magnitudePower(float squared, float power) {
  if (power == 2.0f) return squared;
  if (power == 1.0f) return std::sqrt(squared);
  return std::pow(std::sqrt(squared), power);
}

// Gives the smallest power of two not below the window: 400 gives 512, 512 stays 512, and anything
// under 2 gives 1.
int64_t fftSize(int64_t winLength) {
  if (winLength < 2) return 1;
  int64_t n = 2;
  while (n < winLength) n *= 2;
  return n;
}

// A symmetric Hann window, zero at both ends and 1 at the middle. For 400 samples in a 512-point
// FFT it starts at offset (512 − 400) / 2 = 56 and ends at 455.
std::vector<float> centredHannWindow(int64_t winLength, int64_t nFFT) {
  std::vector<float> window(static_cast<std::size_t>(std::max<int64_t>(winLength, 0)), 0.0f);
  if (winLength >= 2) {
    const auto last = static_cast<float>(winLength - 1);
    for (int64_t n = 0; n < winLength; ++n)
      window[static_cast<std::size_t>(n)] = 0.5f * (1.0f - std::cos(twoPi * static_cast<float>(n) / last));
  }
  // fftSize never falls below winLength, so this returns only when the two are equal. A window
  // length under 1 comes back padded to a single zero.
  if (nFFT <= winLength) return window;
  std::vector<float> padded(static_cast<std::size_t>(nFFT), 0.0f);
  std::copy(window.begin(), window.end(), padded.begin() + (nFFT - static_cast<int64_t>(window.size())) / 2);
  return padded;
}

}  // namespace

// The initialisers rely on the header's member order: nFFT_ is set before paddedWindow_ and
// melFilter_ read it.
CohereMelSpectrogram::CohereMelSpectrogram(Config config)
    : config_(config),
      nFFT_(fftSize(config.winLength)),
      paddedWindow_(centredHannWindow(config.winLength, nFFT_)),
      melFilter_(slaneyMelFilter(config.sampleRate, nFFT_, config.nMels, config.fMin, config.fMax)) {
  RealFft probe(nFFT_);  // refuses a size the FFT cannot take, now rather than per call
  for (const auto& filter : melFilter_) {
    const auto first = std::find_if(filter.begin(), filter.end(), [](float w) { return w != 0.0f; });
    const auto last = std::find_if(filter.rbegin(), filter.rend(), [](float w) { return w != 0.0f; }).base();
    // An all-zero filter gives first at the end and last at the beginning, so max() turns it into
    // the empty span [size, size).
    filterSpans_.emplace_back(first - filter.begin(), std::max(first, last) - filter.begin());
  }
}

CohereMelSpectrogram::Matrix CohereMelSpectrogram::slaneyMelFilter(int64_t sampleRate, int64_t nFFT, int64_t nMels,
                                                                   float fMin, float fMax) {
  // At 16 kHz with a 512-point FFT this gives 257 bins, 31.25 Hz apart.
  const int64_t bins = nFFT / 2 + 1;
  std::vector<float> binHertz(static_cast<std::size_t>(bins));
  for (int64_t k = 0; k < bins; ++k)
    binHertz[static_cast<std::size_t>(k)] = static_cast<float>(sampleRate) * static_cast<float>(k) / static_cast<float>(nFFT);

  const float melLow = hertzToMel(fMin);
  const float melHigh = hertzToMel(fMax);
  const int64_t points = std::max<int64_t>(nMels, 0) + 2;
  std::vector<float> pointHertz(static_cast<std::size_t>(points));
  for (int64_t i = 0; i < points; ++i) {
    // Dividing by nMels + 1 spreads nMels + 2 points evenly, point 0 on melLow and the last on
    // melHigh. Filter j uses points j, j+1 and j+2.
    const float mel = melLow + static_cast<float>(i) * (melHigh - melLow) / static_cast<float>(nMels + 1);
    pointHertz[static_cast<std::size_t>(i)] = melToHertz(mel);
  }

  Matrix filters(static_cast<std::size_t>(std::max<int64_t>(nMels, 0)), std::vector<float>(static_cast<std::size_t>(bins), 0.0f));
  for (int64_t j = 0; j < nMels; ++j) {
    const float lower = pointHertz[static_cast<std::size_t>(j)];
    const float centre = pointHertz[static_cast<std::size_t>(j + 1)];
    const float upper = pointHertz[static_cast<std::size_t>(j + 2)];
    float rise = centre - lower;
    float fall = upper - centre;
    if (rise <= denominatorFloor) rise = denominatorFloor;
    if (fall <= denominatorFloor) fall = denominatorFloor;
    const float width = upper - lower;
    // 2 / width gives each triangle an area of 1 over hertz. For a width at the floor, a fixed
    // 2e10 takes its place.
    const float area = width <= denominatorFloor ? 2e10f : 2.0f / width;
    auto& filter = filters[static_cast<std::size_t>(j)];
    for (int64_t k = 0; k < bins; ++k) {
      const float f = binHertz[static_cast<std::size_t>(k)];
      // Bins exactly on lower or upper stay in but get weight 0.
      if (f < lower || f > upper) continue;
      const float weight = f <= centre ? (f - lower) / rise : (upper - f) / fall;
      filter[static_cast<std::size_t>(k)] = weight * area;
    }
  }
  return filters;
}

CohereMelSpectrogram::Output CohereMelSpectrogram::compute(const std::vector<float>& audio) const {
  const auto length = static_cast<int64_t>(audio.size());
  const int64_t hop = config_.hopLength;
  const int64_t half = nFFT_ / 2;
  const int64_t paddedLength = length + 2 * half;
  // 16000 samples with nFFT 512 and hop 160 give paddedLength 16512 and (16512 − 512) / 160 + 1 =
  // 101 frames, 100 of them valid. Empty audio still gives one frame.
  const int64_t frames = (paddedLength - nFFT_) / hop + 1;

  // Centred zero padding around the pre-emphasised signal; the buffer also
  // reaches the end of the last frame when the FFT is shorter than the padding.
  std::vector<float> signal(static_cast<std::size_t>(std::max(paddedLength, (frames - 1) * hop + nFFT_)), 0.0f);
  float* samples = signal.data() + half;
  // y[n] = x[n] − preemph·x[n−1], with the first sample unchanged. A single sample is copied as it
  // is, which gives the same result.
  if (config_.preemph != 0.0f && length >= 2) {
    samples[0] = audio[0];
    for (int64_t n = 1; n < length; ++n)
      samples[n] = audio[static_cast<std::size_t>(n)] - config_.preemph * audio[static_cast<std::size_t>(n - 1)];
  } else {
    std::copy(audio.begin(), audio.end(), samples);
  }

  const int64_t nMels = static_cast<int64_t>(melFilter_.size());
  Output output;
  output.mel.assign(static_cast<std::size_t>(nMels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
  output.validFrames = validFrameCount(length);

  RealFft fft(nFFT_);
  std::vector<float> frame(static_cast<std::size_t>(nFFT_));
  std::vector<float> spectrum(static_cast<std::size_t>(half + 1));
  for (int64_t t = 0; t < frames; ++t) {
    const float* start = signal.data() + t * hop;
    for (int64_t n = 0; n < nFFT_; ++n) frame[static_cast<std::size_t>(n)] = start[n] * paddedWindow_[static_cast<std::size_t>(n)];
    const kiss_fft_cpx* bins = fft.transform(frame.data());
    for (int64_t k = 0; k <= half; ++k) {
      const float re = bins[k].r;
      const float im = bins[k].i;
      spectrum[static_cast<std::size_t>(k)] = magnitudePower(re * re + im * im, config_.magPower);
    }
    for (int64_t m = 0; m < nMels; ++m) {
      const auto& filter = melFilter_[static_cast<std::size_t>(m)];
      const auto [first, last] = filterSpans_[static_cast<std::size_t>(m)];
      float sum = 0.0f;
      for (int64_t k = first; k < last; ++k) sum += filter[static_cast<std::size_t>(k)] * spectrum[static_cast<std::size_t>(k)];
      // Natural log. A positive logZeroGuard keeps a silent frame away from ln(0).
      output.mel[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)] = std::log(config_.logZeroGuard + sum);
    }
  }

  // Each mel row is normalised over its valid frames only, using the n − 1 standard deviation.
  // With one valid frame or none, the row keeps its raw values and only the zeroing below runs.
  const int64_t valid = output.validFrames;
  for (auto& row : output.mel) {
    if (valid > 1) {
      float sum = 0.0f;
      for (int64_t t = 0; t < valid; ++t) sum += row[static_cast<std::size_t>(t)];
      const float mean = sum / static_cast<float>(valid);
      float squares = 0.0f;
      for (int64_t t = 0; t < valid; ++t) {
        const float d = row[static_cast<std::size_t>(t)] - mean;
        squares += d * d;
      }
      float deviation = std::sqrt(squares / static_cast<float>(valid - 1));
      if (!std::isfinite(deviation)) deviation = 0.0f;
      const float divisor = config_.cmvnEpsilon + deviation;
      for (int64_t t = 0; t < valid; ++t) row[static_cast<std::size_t>(t)] = (row[static_cast<std::size_t>(t)] - mean) / divisor;
    }
    // Zeroes the frames from validFrames on; in the example above that is frame 100 of 101. The
    // clamp keeps the start inside the row.
    std::fill(row.begin() + std::min<int64_t>(std::max<int64_t>(valid, 0), frames), row.end(), 0.0f);
  }
  return output;
}

int64_t CohereMelSpectrogram::validFrameCount(int64_t sampleCount) const {
  // 16000 samples at hop 160 give 100; a trailing partial hop is not counted.
  return std::max<int64_t>(sampleCount, 0) / config_.hopLength;
}

// With 101 columns and fixedFrames 3500, each row gains 3399 zeros and featureLength is min(3500,
// 100) = 100. A negative size is treated as 0, which empties every row.
std::pair<CohereMelSpectrogram::Matrix, int64_t> CohereMelSpectrogram::padOrTruncate(Matrix mel, int64_t validFrames,
                                                                                      int64_t fixedFrames) {
  if (mel.empty()) return {std::move(mel), 0};
  fixedFrames = std::max<int64_t>(fixedFrames, 0);
  const auto width = static_cast<int64_t>(mel.front().size());
  if (fixedFrames < width) {
    // min() keeps rows already shorter than fixedFrames at their own length; only the first row's
    // width chose this branch.
    for (auto& row : mel) row.resize(static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(row.size()), fixedFrames)));
  } else if (fixedFrames > width) {
    for (auto& row : mel) row.insert(row.end(), static_cast<std::size_t>(fixedFrames - width), 0.0f);
  }
  return {std::move(mel), std::min(fixedFrames, validFrames)};
}

}  // namespace tessaro
