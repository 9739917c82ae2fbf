/*
 * Synthesises and decodes tone-coded test audio. encode walks the codes and writes one block of
 * sine per code with a running phase, or zeros for a negative code. read slices samples into whole
 * blocks and measures each block's level with rmsDb. For each block at or above the silence
 * threshold, it picks the code whose frequency shows the most Goertzel energy. readFile loads a
 * mono file through libsndfile and hands its samples to read.
 */
#include "tests/support/ToneCodec.h"

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tolvane::test {
namespace {

// Energy of one frequency in a block (Goertzel).
double energyAt(const float* block, int size, double frequency, double sampleRate) {
  // Goertzel coefficient 2cos(2πf/fs); for example 1000 Hz at 24000 Hz gives 2cos(π/12) ≈ 1.932.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
  double previous = 0;
  double beforePrevious = 0;
  for (int i = 0; i < size; ++i) {
    const double current = block[i] + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  // The squared magnitude at the frequency, from the last two filter states; it is only compared
  // between codes, so it is not normalised.
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

}  // namespace

double rmsDb(const std::vector<float>& samples, std::size_t from, std::size_t count) {
  // SIZE_MAX means "to the end"; any other count is clamped to the vector's size.
  const std::size_t end = count == SIZE_MAX ? samples.size() : std::min(samples.size(), from + count);
  // An empty or inverted range gives −infinity instead of dividing by zero.
  if (end <= from) return -std::numeric_limits<double>::infinity();
  double sum = 0;
  for (std::size_t i = from; i < end; ++i) sum += double(samples[i]) * samples[i];
  const double rms = std::sqrt(sum / double(end - from));
  // A full-scale sine (amplitude 1) has RMS 1/√2, which gives about −3.01 dB.
  return rms > 0 ? 20 * std::log10(rms) : -std::numeric_limits<double>::infinity();
}

std::vector<float> ToneCodec::encode(const std::vector<int>& codes) const {
  std::vector<float> samples;
  samples.reserve(codes.size() * static_cast<std::size_t>(blockSize_));
  double phase = 0;
  for (int code : codes) {
    // A silent block adds no phase, so the next tone resumes the sine exactly where the last one
    // stopped.
    const double increment = code < 0 ? 0 : 2 * std::numbers::pi * frequency(code) / sampleRate_;
    for (int i = 0; i < blockSize_; ++i) {
      samples.push_back(code < 0 ? 0.0f : static_cast<float>(amplitude_ * std::sin(phase)));
      // fmod keeps the phase in [0, 2π), so it never grows large over a long sequence.
      phase = std::fmod(phase + increment, 2 * std::numbers::pi);
    }
  }
  return samples;
}

std::vector<ToneBlock> ToneCodec::read(const std::vector<float>& samples, double silenceDb) const {
  std::vector<ToneBlock> blocks;
  const auto size = static_cast<std::size_t>(blockSize_);
  // The loop stops once fewer than blockSize samples remain, dropping a partial tail block.
  for (std::size_t start = 0; start + size <= samples.size(); start += size) {
    ToneBlock block;
    block.levelDb = rmsDb(samples, start, size);
    // Below the threshold the code stays nullopt, which marks silence.
    if (block.levelDb >= silenceDb) {
      double best = -1;
      for (int code = 0; code < codeCount_; ++code) {
        const double energy = energyAt(samples.data() + start, blockSize_, frequency(code), sampleRate_);
        // The comparison is strict, so a tie keeps the lower code.
        if (energy > best) {
          best = energy;
          block.code = code;
        }
      }
    }
    blocks.push_back(block);
  }
  return blocks;
}

std::vector<ToneBlock> ToneCodec::readFile(const std::filesystem::path& file, double silenceDb) const {
  SF_INFO info{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  // sf_strerror(nullptr) reports the error of the failed open.
  if (!handle) throw std::runtime_error("cannot read " + file.string() + ": " + sf_strerror(nullptr));
  if (info.channels != 1) {
    sf_close(handle);
    throw std::runtime_error(file.string() + " is not mono");
  }
  std::vector<float> samples(static_cast<std::size_t>(info.frames));
  const sf_count_t read = sf_readf_float(handle, samples.data(), info.frames);
  sf_close(handle);
  // A short or negative read count shrinks the buffer to the frames actually read.
  samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
  return this->read(samples, silenceDb);
}

}  // namespace tolvane::test
