/*
 * Turns float audio into log mel spectrograms: each frame is windowed with a Hann window,
 * transformed by kiss_fft into a power spectrum, projected through triangular mel filters and
 * passed through logGuard. compute is const, builds its own transform and scratch on every call,
 * applies no padding or pre-emphasis, and returns a nested array. computeFlat and
 * computeFlatTransposed apply pre-emphasis and optional centre padding, then reuse the members
 * frame_, powerSpec_ and fft_ through loadFrame, computePowerSpectrumInPlace and projectAndLog, so
 * one instance cannot run them concurrently.
 */
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessaro {

// A forward FFT of n points with its own scratch: the real transform for an
// even n, the complex one otherwise. Not shareable between threads.
struct AudioMelSpectrogram::Fft {
  // The real transform needs an even n; an odd n falls back to a complex transform with separate
  // input and output buffers. Only bins 0 to n/2 are kept, because the spectrum of a real input
  // mirrors above them.
  explicit Fft(int n) : n(n), spectrum(static_cast<std::size_t>(n / 2 + 1)) {
    if (n % 2 == 0) {
      real = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    } else {
      complex = kiss_fft_alloc(n, 0, nullptr, nullptr);
      complexIn.resize(static_cast<std::size_t>(n));
      complexOut.resize(static_cast<std::size_t>(n));
    }
  }
  ~Fft() {
    kiss_fftr_free(real);
    kiss_fft_free(complex);
  }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;

  // False when neither allocation succeeded; the callers then leave the power spectrum untouched
  // or return zeros.
  bool valid() const { return real || complex; }

  // power[k] = re² + im² of bin k, for k = 0 … n/2.
  void power(const float* frame, float* power) {
    const kiss_fft_cpx* bins = nullptr;
    if (real) {
      kiss_fftr(real, frame, spectrum.data());
      bins = spectrum.data();
    } else {
      for (int i = 0; i < n; ++i) complexIn[static_cast<std::size_t>(i)] = {frame[i], 0.0f};
      kiss_fft(complex, complexIn.data(), complexOut.data());
      bins = complexOut.data();
    }
    for (int k = 0; k <= n / 2; ++k) power[k] = bins[k].r * bins[k].r + bins[k].i * bins[k].i;
  }

  int n;
  kiss_fftr_cfg real = nullptr;
  kiss_fft_cfg complex = nullptr;
  std::vector<kiss_fft_cpx> spectrum;
  std::vector<kiss_fft_cpx> complexIn;
  std::vector<kiss_fft_cpx> complexOut;
};

namespace {

// Slaney mel scale in single precision: linear below 1 kHz, logarithmic above.
// The constants are 200/3, 1000/(200/3) and ln(6.4)/27.
constexpr float melLinearStep = 66.666664f;
constexpr float melLogStart = 15.000001f;
constexpr float melLogStep = 0.068751775f;

float hertzToMel(float hertz) {
  // Linear below 1 kHz, so 500 Hz gives 7.5 mel; at 1 kHz the log branch begins at melLogStart.
  if (hertz < 1000.0f) return hertz / melLinearStep;
  return melLogStart + std::log(hertz / 1000.0f) / melLogStep;
}

float melToHertz(float mel) {
  if (mel < melLogStart) return mel * melLinearStep;
  return 1000.0f * std::exp((mel - melLogStart) * melLogStep);
}

}  // namespace

// fMax is the Nyquist frequency; padTo is at least 1, so the rounding in the flat methods never
// divides by zero; no transform is built for a non-positive nFFT.
AudioMelSpectrogram::AudioMelSpectrogram(int sampleRate, int nMels, int nFFT, int hopLength, int winLength,
                                         float preemph, int padTo, float logFloor, LogFloorMode logFloorMode,
                                         bool windowPeriodic)
    : sampleRate_(sampleRate),
      nFFT_(nFFT),
      hopLength_(hopLength),
      winLength_(winLength),
      fMin_(0.0f),
      fMax_(static_cast<float>(sampleRate) * 0.5f),
      preemph_(preemph),
      logFloor_(logFloor),
      logFloorMode_(logFloorMode),
      nMels_(nMels),
      padTo_(std::max(1, padTo)),
      windowPeriodic_(windowPeriodic),
      hannWindow_(createHannWindow(winLength, windowPeriodic)),
      melFilterbank_(createMelFilterbank(nFFT, nMels, sampleRate, fMin_, fMax_)),
      fft_(nFFT > 0 ? std::make_unique<Fft>(nFFT) : nullptr),
      frame_(static_cast<std::size_t>(std::max(0, nFFT)), 0.0f),
      powerSpec_(static_cast<std::size_t>(std::max(0, nFFT / 2 + 1)), 0.0f) {
  // Each filter row is copied into one contiguous array, and its span of nonzero weights is
  // recorded as [first, last). The row 0, 0, 0.3, 0.5, 0 gives (2, 4), and an all-zero row gives
  // an empty span whose band sums to 0.
  const std::size_t bins = powerSpec_.size();
  melFilterbankFlat_.reserve(static_cast<std::size_t>(nMels) * bins);
  for (const auto& row : melFilterbank_) {
    melFilterbankFlat_.insert(melFilterbankFlat_.end(), row.begin(), row.end());
    int first = 0;
    int last = static_cast<int>(row.size());
    while (first < last && row[static_cast<std::size_t>(first)] == 0.0f) ++first;
    while (last > first && row[static_cast<std::size_t>(last - 1)] == 0.0f) --last;
    bandSpans_.emplace_back(first, last);
  }
}

AudioMelSpectrogram::~AudioMelSpectrogram() = default;

std::vector<float> AudioMelSpectrogram::createHannWindow(int length, bool periodic) {
  if (length <= 0) return {};
  // A symmetric window of one point would divide by zero: it is the single value 1.
  if (length == 1 && !periodic) return {1.0f};
  // Periodic divides by length and symmetric by length - 1: length 4 gives 0, 0.5, 1, 0.5 when
  // periodic and 0, 0.75, 0.75, 0 when symmetric.
  const float denominator = static_cast<float>(periodic ? length : length - 1);
  std::vector<float> window(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i)
    window[static_cast<std::size_t>(i)] = 0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(i) / denominator));
  return window;
}

std::vector<std::vector<float>> AudioMelSpectrogram::createMelFilterbank(int nFFT, int nMels, int sampleRate,
                                                                         float fMin, float fMax) {
  const int bins = std::max(0, nFFT / 2 + 1);
  std::vector<std::vector<float>> bank(static_cast<std::size_t>(std::max(0, nMels)),
                                       std::vector<float>(static_cast<std::size_t>(bins), 0.0f));
  // Non-positive sizes return the all-zero bank in the requested shape.
  if (nMels <= 0 || nFFT <= 0) return bank;
  const float melMin = hertzToMel(fMin);
  const float melMax = hertzToMel(fMax);
  std::vector<float> points(static_cast<std::size_t>(nMels + 2));
  // nMels + 2 edges, equally spaced on the mel scale from fMin to fMax and converted back to
  // hertz; filter m rises from edge m to edge m + 1 and falls to edge m + 2.
  for (int i = 0; i < nMels + 2; ++i)
    points[static_cast<std::size_t>(i)] =
        melToHertz(melMin + (melMax - melMin) * static_cast<float>(i) / static_cast<float>(nMels + 1));

  for (int m = 0; m < nMels; ++m) {
    const float left = points[static_cast<std::size_t>(m)];
    const float centre = points[static_cast<std::size_t>(m + 1)];
    const float right = points[static_cast<std::size_t>(m + 2)];
    const float scale = 2.0f / (right - left);  // unit area over hertz
    auto& row = bank[static_cast<std::size_t>(m)];
    for (int j = 0; j < bins; ++j) {
      // Bin j lies at sampleRate × j / nFFT hertz: a 16000 Hz rate with nFFT 512 gives 257 bins
      // spaced 31.25 Hz apart.
      const float f = static_cast<float>(sampleRate) * static_cast<float>(j) / static_cast<float>(nFFT);
      // The left edge is inclusive and the centre belongs to the falling side, so the centre bin
      // gets the peak weight, scale, and the right edge gets 0.
      if (left <= f && f < centre)
        row[static_cast<std::size_t>(j)] = scale * (f - left) / (centre - left);
      else if (centre <= f && f <= right)
        row[static_cast<std::size_t>(j)] = scale * (right - f) / (right - centre);
    }
  }
  return bank;
}

void AudioMelSpectrogram::computePowerSpectrumInPlace() {
  if (!fft_ || !fft_->valid()) return;
  fft_->power(frame_.data(), powerSpec_.data());
}

// Copies at most nFFT samples into a zero-filled input, so a short frame is zero-padded and a long
// one truncated.
std::vector<float> AudioMelSpectrogram::computePowerSpectrum(const std::vector<float>& frame, Fft* fft) const {
  std::vector<float> power(powerSpec_.size(), 0.0f);
  if (!fft || !fft->valid()) return power;
  std::vector<float> input(static_cast<std::size_t>(nFFT_), 0.0f);
  std::copy_n(frame.begin(), std::min(frame.size(), input.size()), input.begin());
  fft->power(input.data(), power.data());
  return power;
}

std::vector<float> AudioMelSpectrogram::applyMelFilterbank(const std::vector<float>& powerSpec) const {
  std::vector<float> mel(static_cast<std::size_t>(nMels_), 0.0f);
  for (std::size_t m = 0; m < melFilterbank_.size(); ++m) {
    const auto& row = melFilterbank_[m];
    const std::size_t n = std::min(row.size(), powerSpec.size());
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k) sum += row[k] * powerSpec[k];
    mel[m] = sum;
  }
  return mel;
}

float AudioMelSpectrogram::logGuard(float value) const {
  // Additive mode takes log(value + floor) and clamp mode takes log(max(value, floor)); both give
  // log(floor) for a zero band, and clamp mode passes values above the floor through unchanged.
  return logFloorMode_ == LogFloorMode::additive ? std::log(value + logFloor_)
                                                 : std::log(std::max(value, logFloor_));
}

// Band m goes to out[m × stride]: computeFlat passes numFrames to fill a mel-major column, and
// computeFlatTransposed passes 1 to fill a frame-major row.
void AudioMelSpectrogram::projectAndLog(float* out, std::size_t stride) {
  const std::size_t bins = powerSpec_.size();
  const float* power = powerSpec_.data();
  for (int m = 0; m < nMels_; ++m) {
    const auto [first, last] = bandSpans_[static_cast<std::size_t>(m)];
    const float* weights = melFilterbankFlat_.data() + static_cast<std::size_t>(m) * bins;
    float sum = 0.0f;
    for (int k = first; k < last; ++k) sum += weights[k] * power[k];
    out[static_cast<std::size_t>(m) * stride] = logGuard(sum);
  }
}

std::vector<float> AudioMelSpectrogram::padded(std::span<const float> audio, float lastAudioSample,
                                               int pad) const {
  // Pads pad zeros on each side. Pre-emphasis computes out[i] = audio[i] - preemph × audio[i - 1],
  // using lastAudioSample as the sample before the first so that consecutive chunks continue the
  // filter: preemph 0.97, last 0.5 and audio[0] 1 give 0.515.
  std::vector<float> signal(audio.size() + 2 * static_cast<std::size_t>(pad), 0.0f);
  float* out = signal.data() + pad;
  const std::size_t n = audio.size();
  if (preemph_ == 0.0f) {
    std::copy(audio.begin(), audio.end(), out);
  } else if (n > 0) {
    out[0] = audio[0] - preemph_ * lastAudioSample;
    for (std::size_t i = 1; i < n; ++i) out[i] = audio[i] - preemph_ * audio[i - 1];
  }
  return signal;
}

void AudioMelSpectrogram::loadFrame(const std::vector<float>& signal, int t) {
  std::fill(frame_.begin(), frame_.end(), 0.0f);
  // The window sits centred in the nFFT frame and reads the signal from the same offset: with nFFT
  // 512, winLength 400 and hop 160, frame 2 copies signal[376 … 775] into frame_[56 … 455].
  const int offset = (nFFT_ - winLength_) / 2;
  const long long start = static_cast<long long>(offset) + static_cast<long long>(t) * hopLength_;
  const long long available = static_cast<long long>(signal.size()) - start;
  // A frame running past the signal copies only what exists and keeps zeros after it; a start
  // beyond the end copies nothing.
  const int count = static_cast<int>(std::min<long long>(available, winLength_));
  for (int j = 0; j < count; ++j)
    frame_[static_cast<std::size_t>(offset + j)] =
        signal[static_cast<std::size_t>(start + j)] * hannWindow_[static_cast<std::size_t>(j)];
}

AudioMelSpectrogram::Result AudioMelSpectrogram::compute(const std::vector<float>& audio) const {
  Result result;
  const long long count = static_cast<long long>(audio.size());
  // The quotient truncates toward zero, as the frame count of this layout is defined.
  const long long frames = (count - winLength_) / hopLength_ + 1;
  // 16000 samples with winLength 400 and hop 160 give 15600 / 160 = 97, plus 1, so 98 frames. 300
  // samples give 0 + 1 = 1 zero-padded frame. No samples give -2 + 1 = -1, which returns an empty
  // result.
  if (frames <= 0) return result;

  result.melLength = static_cast<int>(frames);
  result.mel.assign(1, std::vector<std::vector<float>>(static_cast<std::size_t>(nMels_),
                                                       std::vector<float>(static_cast<std::size_t>(frames))));
  std::vector<float> frame(static_cast<std::size_t>(std::max(0, nFFT_)), 0.0f);
  // A transform of this call's own: its scratch is not shared with other calls.
  const auto fft = nFFT_ > 0 ? std::make_unique<Fft>(nFFT_) : nullptr;
  for (long long i = 0; i < frames; ++i) {
    std::fill(frame.begin(), frame.end(), 0.0f);
    // Here the window starts at the frame's first bin rather than centred, and samples past the
    // end stay zero.
    for (int j = 0; j < winLength_ && j < nFFT_; ++j) {
      const long long index = i * hopLength_ + j;
      if (index < count)
        frame[static_cast<std::size_t>(j)] =
            audio[static_cast<std::size_t>(index)] * hannWindow_[static_cast<std::size_t>(j)];
    }
    const auto mel = applyMelFilterbank(computePowerSpectrum(frame, fft.get()));
    for (int m = 0; m < nMels_; ++m)
      result.mel[0][static_cast<std::size_t>(m)][static_cast<std::size_t>(i)] =
          logGuard(mel[static_cast<std::size_t>(m)]);
  }
  return result;
}

// Pads nFFT / 2 zeros on each side before framing. Empty audio, or audio too short for a frame,
// returns nMels zeros with melLength 0 and numFrames 1. Otherwise the output is mel-major, with
// band m of frame t at m × numFrames + t, and frames past melLength keep padValue_.
AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlat(std::span<const float> audio,
                                                                 float lastAudioSample) {
  const int pad = nFFT_ / 2;
  const long long length = static_cast<long long>(audio.size()) + 2LL * pad;
  // 16000 samples with nFFT 512, winLength 400 and hop 160 pad to 16512 and give 16112 / 160 + 1 =
  // 101 frames.
  const long long frames = (length - winLength_) / hopLength_ + 1;
  if (frames <= 0 || audio.empty())
    return {std::vector<float>(static_cast<std::size_t>(nMels_), 0.0f), 0, 1};

  const int melLength = static_cast<int>(frames);
  // melLength rounded up to a multiple of padTo: 101 frames with padTo 16 give 16 × (100 / 16 + 1)
  // = 112.
  const int numFrames = padTo_ * ((melLength - 1) / padTo_ + 1);
  FlatResult result{std::vector<float>(static_cast<std::size_t>(nMels_) * static_cast<std::size_t>(numFrames),
                                       padValue_),
                    melLength, numFrames};
  const auto signal = padded(audio, lastAudioSample, pad);
  for (int t = 0; t < melLength; ++t) {
    loadFrame(signal, t);
    computePowerSpectrumInPlace();
    projectAndLog(result.mel.data() + t, static_cast<std::size_t>(numFrames));
  }
  return result;
}

// The output is frame-major, with band m of frame t at t × nMels + m. Centre mode counts and pads
// like computeFlat; the other mode adds no padding and counts only full nFFT frames, so 16000
// samples with nFFT 512 and hop 160 give 15488 / 160 + 1 = 97. expectedFrameCount replaces the
// computed count, and frames beyond the signal are built from zero-filled frames.
AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlatTransposed(std::span<const float> audio,
                                                                           float lastAudioSample,
                                                                           PaddingMode paddingMode,
                                                                           std::optional<int> expectedFrameCount) {
  const long long count = static_cast<long long>(audio.size());
  long long frames = paddingMode == PaddingMode::center
                         ? (count + 2LL * (nFFT_ / 2) - winLength_) / hopLength_ + 1
                         : std::max(0LL, (count - nFFT_) / hopLength_ + 1);
  if (expectedFrameCount) frames = *expectedFrameCount;
  // Empty audio returns the placeholder even when expectedFrameCount asks for frames.
  if (frames <= 0 || count == 0) return {std::vector<float>(static_cast<std::size_t>(nMels_), 0.0f), 0, 1};

  const int melLength = static_cast<int>(frames);
  const int numFrames = padTo_ * ((melLength + padTo_ - 1) / padTo_);
  FlatResult result{std::vector<float>(static_cast<std::size_t>(nMels_) * static_cast<std::size_t>(numFrames),
                                       padValue_),
                    melLength, numFrames};
  const auto signal = padded(audio, lastAudioSample, paddingMode == PaddingMode::center ? nFFT_ / 2 : 0);
  for (int t = 0; t < melLength; ++t) {
    loadFrame(signal, t);
    computePowerSpectrumInPlace();
    projectAndLog(result.mel.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(nMels_), 1);
  }
  return result;
}

}  // namespace tessaro
