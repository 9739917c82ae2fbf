#pragma once
// A pull-style converter between two PCM formats: channel mapping, then
// sample-rate conversion with libsoxr when the rates differ. The caller asks
// for output buffer by buffer; the converter pulls input from the caller's
// provider as it needs it, and once the provider says the input has ended it
// flushes what the resampler still holds, then reports the end of the stream.
//
// Channel mapping: equal counts pass through; to one channel the channels are
// averaged; one channel is copied to every output channel; otherwise output
// channel c takes input channel c (silence where the input has none).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TessaroAudio/Shared/AudioFormat.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"

namespace tessaro {

class PcmConverter {
public:
  enum class Quality {
    standard,   // 20-bit precision, libsoxr's usual choice
    mastering,  // 28-bit precision, the highest libsoxr offers
  };
  enum class InputStatus { haveData, endOfStream };
  enum class OutputStatus { haveData, inputRanDry, endOfStream, error };

  // Returns the next input (in inputFormat(), borrowed until the next pull)
  // with haveData, or sets endOfStream and returns null. Called on the
  // thread that calls convert().
  using InputBlock = std::function<const AudioPCMBuffer*(InputStatus& status)>;

  // Null when either format is unusable, the output is not 32-bit float, or
  // the resampler cannot be created.
  static std::unique_ptr<PcmConverter> make(const AudioFormat& input, const AudioFormat& output,
                                            Quality quality = Quality::standard);
  ~PcmConverter();
  PcmConverter(const PcmConverter&) = delete;
  PcmConverter& operator=(const PcmConverter&) = delete;

  const AudioFormat& inputFormat() const { return input_; }
  const AudioFormat& outputFormat() const { return output_; }

  // Fills `output` (which must be in outputFormat()) from its start, up to its
  // capacity, and sets its frame length. endOfStream once the input has ended
  // and everything is out (the buffer may still hold the last frames);
  // haveData when the buffer is full; inputRanDry when the provider handed an
  // empty buffer and nothing was written; error with `error` set when the
  // resampler fails or an input has the wrong format.
  OutputStatus convert(AudioPCMBuffer& output, std::string& error, const InputBlock& input);

private:
  PcmConverter(const AudioFormat& input, const AudioFormat& output, void* resampler);
  // Input frames mapped to the output's channels, interleaved.
  void mapChannels(const AudioPCMBuffer& buffer, std::vector<float>& mapped);
  bool resample(const float* frames, std::size_t count, std::string& error);
  bool flush(std::string& error);
  void appendPending(const float* frames, std::size_t count);

  AudioFormat input_;
  AudioFormat output_;
  void* resampler_;  // soxr_t; null when the rates are equal
  std::vector<float> pending_;  // converted frames not yet handed out, interleaved
  std::size_t pendingOffset_ = 0;  // in frames
  std::vector<float> mapped_;
  std::vector<float> channelScratch_;
  std::vector<float> resampled_;
  bool inputEnded_ = false;
  bool finished_ = false;
};

}  // namespace tessaro
