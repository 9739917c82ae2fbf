#pragma once
// The LuxTTS voice's fixed audio parameters, tensor sizes, solver settings
// and vocoder buckets. The mel extractor, the model store, the synthesizer
// and the solver all follow these values.

#include <array>
#include <cstdint>

namespace tessaro::LuxTtsConstants {

// Sample rate of the prompt audio and of the mel features.
inline constexpr int melSampleRate = 24000;
// Sample rate of the synthesized speech.
inline constexpr int outputSampleRate = 48000;
// Analysis window and transform length of the mel features.
inline constexpr int nFFT = 1024;
// Samples between mel frames at 24 kHz.
inline constexpr int hopLength = 256;
inline constexpr int nMels = 100;
// Lower clamp of the mel energies before the natural logarithm; its logarithm
// (about -16.118095) is the silence value that pads the vocoder input.
inline constexpr float logMelFloor = 1e-7f;
// From log-mel values to the models' feature scale (and 1/0.1 = 10 back).
inline constexpr float featScale = 0.1f;
// Loudness floor of the prompt audio (root mean square).
inline constexpr float targetRms = 0.1f;
// Length of the text encoder's token tensor: at most 255 real tokens, one
// slot stays for the pad.
inline constexpr int maxTokens = 256;
// Length of the decoder's frame tensors (prompt frames plus generated frames).
inline constexpr int maxFrames = 1024;
// Width of a feature frame and of a token embedding (equal to nMels).
inline constexpr int featDim = 100;
inline constexpr int numSteps = 4;
// Shift of the solver's time schedule.
inline constexpr double tShift = 0.5;
// Value fed to the decoder's guidance input.
inline constexpr float guidanceScale = 3.0f;
// Speaking-rate factor a caller uses when it has none.
inline constexpr float defaultSpeed = 1.0f;
// Prompt audio beyond this length (120000 samples at 24 kHz) is dropped.
inline constexpr double maxPromptSeconds = 5.0;
// Frame counts of the two fixed-shape vocoder models, ascending. 1024 frames
// less the 469 frames of a full 5-second prompt is 555, the largest bucket.
inline constexpr std::array<int, 2> vocoderBuckets = {282, 555};
// Output samples per feature frame at 48 kHz.
inline constexpr int hop48k = 512;
// Noise seed a caller uses when it has none.
inline constexpr std::uint64_t defaultSeed = 42;

}  // namespace tessaro::LuxTtsConstants
