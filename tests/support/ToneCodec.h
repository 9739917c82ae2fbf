#pragma once
// A test kit for synthesis audio. Scripted vocoders turn codes into tones
// (code k: one block of sine at baseHz + k·stepHz, the phase carried from
// block to block so blocks join without clicks); the reader cuts audio into
// the same blocks and tells each block's code, or silence, and its level.

#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane::test {

struct ToneBlock {
  std::optional<int> code;  // nullopt: silence
  double levelDb = 0;       // RMS level in dB relative to full scale
};

class ToneCodec {
public:
  ToneCodec(double sampleRate, int blockSize, double baseHz, double stepHz, int codeCount, double amplitude = 0.5)
      : sampleRate_(sampleRate), blockSize_(blockSize), baseHz_(baseHz), stepHz_(stepHz), codeCount_(codeCount),
        amplitude_(amplitude) {}

  double frequency(int code) const { return baseHz_ + code * stepHz_; }
  int blockSize() const { return blockSize_; }

  // One block per code; a negative code is a block of silence.
  std::vector<float> encode(const std::vector<int>& codes) const;

  // One entry per whole block: the code whose frequency carries the most
  // energy, or silence below `silenceDb`. A trailing partial block is ignored.
  std::vector<ToneBlock> read(const std::vector<float>& samples, double silenceDb = -50) const;
  // The same for a mono file read back through libsndfile. Throws
  // std::runtime_error when the file cannot be read.
  std::vector<ToneBlock> readFile(const std::filesystem::path& file, double silenceDb = -50) const;

private:
  double sampleRate_;
  int blockSize_;
  double baseHz_;
  double stepHz_;
  int codeCount_;
  double amplitude_;
};

// The RMS level of `samples` in dB relative to full scale (−infinity for silence).
double rmsDb(const std::vector<float>& samples, std::size_t from = 0, std::size_t count = SIZE_MAX);

}  // namespace tolvane::test
