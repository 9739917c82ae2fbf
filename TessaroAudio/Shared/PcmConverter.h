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
//
// Input is mapped and resampled in blocks of a few thousand frames straight
// into the caller's output buffer, so a long input costs no copy of its own.

#include <cstdint>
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

  // Returns the next input (in inputFormat()) with haveData, or sets
  // endOfStream and returns null. The buffer must stay as it is until the
  // next pull. Called on the thread that calls convert().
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
  // Frames [from, from + count) of the current input mapped to the output's
  // channels, interleaved: the input's own samples when they have that
  // layout already, else written to `scratch`.
  const float* mapChannels(std::size_t from, std::size_t count, float* scratch);
  // Up to `room` output frames from the current input (or the resampler's
  // tail once the input has ended) written interleaved at `destination`;
  // returns the frames written, or -1 with `error` set.
  long long produce(float* destination, std::size_t room, std::string& error);

  AudioFormat input_;
  AudioFormat output_;
  void* resampler_;  // soxr_t; null when the rates are equal
  const AudioPCMBuffer* current_ = nullptr;  // the input being consumed
  std::size_t consumed_ = 0;  // frames of current_ used
  std::vector<float> scratch_;  // one block of mapped input frames
  std::vector<float> channelScratch_;  // one block of one channel as floats
  std::vector<float> staging_;  // output frames for a deinterleaved multi-channel buffer
  bool inputEnded_ = false;
  bool finished_ = false;
};

}  // namespace tessaro
