/*
 * Builds test signals (sine tones, ramps, interleaved copies), writes them as sound files with
 * libsndfile and measures them with a real FFT from kiss_fftr and a second-difference click
 * detector.
 */
#include "tests/TessaroAudio/Shared/AudioTestSignals.h"

#include <kiss_fftr.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tessaro::test {

std::vector<float> tone(double hertz, double sampleRate, double seconds, float amplitude) {
  // The length is rounded to the nearest sample: 0.2 s at 16000 Hz is 3200.
  std::vector<float> samples(static_cast<std::size_t>(std::llround(sampleRate * seconds)));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * double(i) / sampleRate));
  return samples;
}

std::vector<float> ramp(std::size_t count, float first) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = first + float(i);
  return samples;
}

std::vector<float> interleave(const std::vector<float>& mono, int channels) {
  std::vector<float> out;
  out.reserve(mono.size() * std::size_t(channels));
  for (float sample : mono)
    for (int c = 0; c < channels; ++c) out.push_back(sample);
  return out;
}

void writeSoundFile(const std::filesystem::path& path, int sampleRate, int channels,
                    const std::vector<float>& interleaved, int sndFormat) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = sndFormat;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error(std::string("cannot write test file: ") + sf_strerror(nullptr));
  // Frames are the sample count divided by channels; a trailing partial frame is not written.
  sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / std::size_t(channels)));
  sf_close(file);
}

double peakFrequency(const std::vector<float>& samples, double sampleRate) {
  std::vector<float> input = samples;
  // kiss_fftr takes an even length, so an odd last sample is dropped.
  if (input.size() % 2) input.pop_back();
  const int n = int(input.size());
  kiss_fftr_cfg fft = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  std::vector<kiss_fft_cpx> bins(std::size_t(n / 2 + 1));
  kiss_fftr(fft, input.data(), bins.data());
  kiss_fftr_free(fft);
  // The search starts at bin 1, skipping the DC bin; bin k stands for k × sampleRate / n Hz.
  std::size_t best = 1;
  for (std::size_t k = 1; k < bins.size(); ++k)
    if (std::hypot(bins[k].r, bins[k].i) > std::hypot(bins[best].r, bins[best].i)) best = k;
  return double(best) * sampleRate / n;
}

float largestSecondDifference(const std::vector<float>& samples, std::size_t from) {
  float largest = 0;
  // `from` samples are skipped at each end, and i starts at 1 or more so samples[i − 1] exists.
  for (std::size_t i = std::max<std::size_t>(from, 1); i + from < samples.size() && i + 1 < samples.size(); ++i)
    largest = std::max(largest, std::fabs(samples[i + 1] - 2 * samples[i] + samples[i - 1]));
  return largest;
}

}  // namespace tessaro::test
