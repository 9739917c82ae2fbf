#pragma once
// Log-mel features on the processor: optional pre-emphasis, zero padding by
// half an FFT on each side, a Hann window of winLength samples centred in an
// nFFT-sample frame, the power spectrum of a forward FFT, a Slaney-style mel
// filterbank with area normalisation, and the natural logarithm with a guard
// value. No per-feature normalisation: callers apply it where they need it.

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

class AudioMelSpectrogram {
public:
  enum class PaddingMode {
    center,     // nFFT/2 zeros on each side; frames centred on their hop positions
    prePadded,  // the caller has padded already
  };
  enum class LogFloorMode {
    additive,  // ln(v + logFloor)
    clamped,   // ln(max(v, logFloor))
  };

  // `mel` is [1][nMels][melLength].
  struct Result {
    std::vector<std::vector<std::vector<float>>> mel;
    int melLength = 0;
  };
  // `numFrames` is melLength rounded up to a multiple of padTo; the frames
  // from melLength on hold padValue (0).
  struct FlatResult {
    std::vector<float> mel;
    int melLength = 0;
    int numFrames = 0;
  };

  // The defaults are the recognizers' front end. Requires hopLength >= 1 and
  // winLength <= nFFT; a padTo below 1 counts as 1.
  explicit AudioMelSpectrogram(int sampleRate = 16000, int nMels = 128, int nFFT = 512, int hopLength = 160,
                               int winLength = 400, float preemph = 0.97f, int padTo = 1,
                               float logFloor = 5.9604645e-8f, LogFloorMode logFloorMode = LogFloorMode::additive,
                               bool windowPeriodic = false);
  ~AudioMelSpectrogram();
  AudioMelSpectrogram(const AudioMelSpectrogram&) = delete;
  AudioMelSpectrogram& operator=(const AudioMelSpectrogram&) = delete;

  // No padding and no pre-emphasis; frame i is samples i × hop … i × hop + winLength − 1
  // (0 past the end) windowed from the start of the frame. Reads only what is
  // fixed at construction, so it may run beside other calls of itself.
  Result compute(const std::vector<float>& audio) const;

  // Mel band major ([nMels][numFrames]), centre-padded. `lastAudioSample` is
  // the sample before the block, for the pre-emphasis. Uses the object's
  // scratch buffers: one caller at a time.
  FlatResult computeFlat(std::span<const float> audio, float lastAudioSample);

  // Frame major ([numFrames][nMels]). `expectedFrameCount` replaces the frame
  // count the padding mode gives; frames past the signal are computed from
  // zeros. One caller at a time.
  FlatResult computeFlatTransposed(std::span<const float> audio, float lastAudioSample,
                                   PaddingMode paddingMode = PaddingMode::center,
                                   std::optional<int> expectedFrameCount = std::nullopt);

  std::vector<std::vector<float>> getFilterbank() const { return melFilterbank_; }
  const std::vector<float>& getHannWindow() const { return hannWindow_; }

  int sampleRate() const { return sampleRate_; }
  int nFFT() const { return nFFT_; }
  int hopLength() const { return hopLength_; }
  int winLength() const { return winLength_; }
  int nMels() const { return nMels_; }
  int padTo() const { return padTo_; }
  float fMin() const { return fMin_; }
  float fMax() const { return fMax_; }
  float preemph() const { return preemph_; }
  float logFloor() const { return logFloor_; }
  LogFloorMode logFloorMode() const { return logFloorMode_; }
  bool windowPeriodic() const { return windowPeriodic_; }

  static std::vector<float> createHannWindow(int length, bool periodic);
  // nMels rows of nFFT/2 + 1 weights.
  static std::vector<std::vector<float>> createMelFilterbank(int nFFT, int nMels, int sampleRate, float fMin,
                                                             float fMax);

private:
  struct Fft;

  // frame_ → powerSpec_.
  void computePowerSpectrumInPlace();
  // Fresh arrays; at most nFFT samples of `frame`, through `fft` (zeros without one).
  std::vector<float> computePowerSpectrum(const std::vector<float>& frame, Fft* fft) const;
  std::vector<float> applyMelFilterbank(const std::vector<float>& powerSpec) const;
  // The projection of powerSpec_ onto the bands, through each band's non-zero
  // span only (the zeros outside add nothing), then the log guard.
  void projectAndLog(float* out, std::size_t stride);
  float logGuard(float value) const;
  // Pre-emphasised copy of `audio` at offset `pad` of a zeroed buffer of
  // audio.size() + 2 × pad samples.
  std::vector<float> padded(std::span<const float> audio, float lastAudioSample, int pad) const;
  // Windowed frame `t` of `signal` into frame_.
  void loadFrame(const std::vector<float>& signal, int t);

  int sampleRate_;
  int nFFT_;
  int hopLength_;
  int winLength_;
  float fMin_;
  float fMax_;
  float preemph_;
  float logFloor_;
  LogFloorMode logFloorMode_;
  float padValue_ = 0;
  int nMels_;
  int padTo_;
  bool windowPeriodic_;
  std::vector<float> hannWindow_;
  std::vector<std::vector<float>> melFilterbank_;
  std::vector<float> melFilterbankFlat_;
  // [first, last) of the non-zero weights of each band.
  std::vector<std::pair<int, int>> bandSpans_;
  std::unique_ptr<Fft> fft_;
  std::vector<float> frame_;
  std::vector<float> powerSpec_;
};

}  // namespace tessaro
