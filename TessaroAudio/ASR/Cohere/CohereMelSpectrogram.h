#pragma once
// The Cohere encoder's log-mel front end: pre-emphasis, centred zero-padded
// framing, a symmetric Hann window centred in a power-of-two FFT, the
// magnitude of the unscaled real transform raised to a power, a Slaney-scale
// filterbank with area normalisation, ln(guard + x), and a per-bin mean and
// variance normalisation over the frames that carry audio. Every step is
// single precision.
//
// Immutable once built: compute() keeps its buffers, the FFT's scratch
// included, local to the call, so any number of threads may call it at once.

#include <cstdint>
#include <utility>
#include <vector>

namespace tessaro {

class CohereMelSpectrogram {
public:
  // No defaults: the model's values are those of CohereAsrConfig::MelSpec,
  // and the caller chooses the window, the power, the guard and the epsilon.
  struct Config {
    int64_t sampleRate;
    int64_t winLength;   // at least 2 for a useful window
    int64_t hopLength;   // at least 1
    int64_t nMels;
    float fMin;
    float fMax;
    float preemph;       // 0 switches pre-emphasis off
    float magPower;      // exponent applied to the FFT magnitude
    float logZeroGuard;  // added before the log
    float cmvnEpsilon;   // added to the standard deviation
  };

  using Matrix = std::vector<std::vector<float>>;

  struct Output {
    Matrix mel;               // nMels rows, one value per frame
    int64_t validFrames = 0;  // leading frames that carry audio
  };

  // Throws std::runtime_error("FFT setup failed for n=<size>") when no FFT
  // plan can be made for the derived size.
  explicit CohereMelSpectrogram(Config config);
  CohereMelSpectrogram(const CohereMelSpectrogram&) = delete;
  CohereMelSpectrogram& operator=(const CohereMelSpectrogram&) = delete;

  const Config& config() const { return config_; }
  int64_t nFFT() const { return nFFT_; }
  const std::vector<float>& paddedWindow() const { return paddedWindow_; }
  const Matrix& melFilter() const { return melFilter_; }

  // L samples give L / hop + 1 frames (even FFT size), of which L / hop are
  // valid; frames from validFrames on are 0. Never fails.
  Output compute(const std::vector<float>& audio) const;

  // max(count, 0) / hop.
  int64_t validFrameCount(int64_t sampleCount) const;

  // Rows cut or zero-extended to `fixedFrames` (judged by the first row's
  // length); featureLength = min(fixedFrames, validFrames), or 0 for a matrix
  // without rows.
  static std::pair<Matrix, int64_t> padOrTruncate(Matrix mel, int64_t validFrames, int64_t fixedFrames);

  // nMels rows of nFFT/2 + 1 weights, in single precision.
  static Matrix slaneyMelFilter(int64_t sampleRate, int64_t nFFT, int64_t nMels, float fMin, float fMax);

private:
  Config config_;
  int64_t nFFT_;
  std::vector<float> paddedWindow_;
  Matrix melFilter_;
  // [first, last) of the non-zero weights of each filter: the zeros outside
  // add exactly nothing to a projection, so they are skipped.
  std::vector<std::pair<int64_t, int64_t>> filterSpans_;
};

}  // namespace tessaro
