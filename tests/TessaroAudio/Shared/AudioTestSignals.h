#pragma once
// Signals, sound files and spectral checks shared by the audio conversion tests.

#include <filesystem>
#include <vector>

namespace tessaro::test {

// `seconds` of a sine of `hertz` at `sampleRate`, amplitude `amplitude`.
std::vector<float> tone(double hertz, double sampleRate, double seconds, float amplitude = 0.5f);

// The same mono signal on every one of `channels` channels, interleaved.
std::vector<float> interleave(const std::vector<float>& mono, int channels);

// Writes a sound file with libsndfile; `sndFormat` is an SF_FORMAT_* combination.
void writeSoundFile(const std::filesystem::path& path, int sampleRate, int channels,
                    const std::vector<float>& interleaved, int sndFormat);

// `count` samples whose value is their index from `first`, so a chunk shows
// where it came from.
std::vector<float> ramp(std::size_t count, float first = 0);

// The frequency (Hz) of the strongest bin of the signal's spectrum.
double peakFrequency(const std::vector<float>& samples, double sampleRate);

// The largest |x[i+1] − 2x[i] + x[i−1]| over [from, samples.size() − from):
// a click at a buffer join shows as a jump far above a smooth tone's.
float largestSecondDifference(const std::vector<float>& samples, std::size_t from);

}  // namespace tessaro::test
