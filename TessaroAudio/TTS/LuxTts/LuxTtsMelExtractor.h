#pragma once
// The natural-log mel features of 24 kHz prompt audio that condition the
// LuxTTS decoder on the prompt's voice: 1024-point transform of Hann-windowed
// frames every 256 samples (mirror-padded ends), magnitudes, 100 HTK mel
// bands, floor 1e-7, natural logarithm.
//
// The window and the filterbank are built once per process and shared; an
// extractor owns only its transform plan, so give each thread its own.

#include <span>
#include <vector>

struct kiss_fftr_state;

namespace tessaro {

class LuxTtsMelExtractor {
public:
  LuxTtsMelExtractor();
  ~LuxTtsMelExtractor();
  LuxTtsMelExtractor(const LuxTtsMelExtractor&) = delete;
  LuxTtsMelExtractor& operator=(const LuxTtsMelExtractor&) = delete;

  // (sampleCount + 128) / 256: the sample count over the hop, rounded to the
  // nearest frame (halves up).
  static int frameCount(int sampleCount);

  // One frame of 100 values (band 0 first) per 256 samples, frame f centred
  // on sample 256·f; nothing for fewer than 128 samples.
  std::vector<std::vector<float>> extract(std::span<const float> audio) const;

  // The shared tables: 1024 window values, and 100 × 513 weights band by band.
  static const std::vector<float>& hannWindow();
  static const std::vector<float>& melFilterbank();

private:
  kiss_fftr_state* fftSetup_ = nullptr;
};

}  // namespace tessaro
