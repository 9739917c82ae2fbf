// gen_silero_model <output.bin>
//
// Writes a voice-activity model in the layout whisper.cpp reads for Silero
// v5.1.2 ("silero-16k": 512-sample windows at 16 kHz with 64 samples of
// context, a 256-point STFT with hop 128, four encoder convolutions, an LSTM of
// 128 cells and a final 1x1 convolution). The shapes are fixed by whisper.cpp's
// graph, so the file is always the same size (about 885 KB). It is the fixture
// of every test that runs whisper.cpp's voice-activity detection.
//
// It reacts to energy, not to speech:
// - the STFT basis is a Hann-windowed 256-point DFT (129 real and 129
//   imaginary rows), so the encoder's input is the magnitude spectrum of the
//   window's four frames;
// - the encoder carries one channel, the mean magnitude over all bins and
//   frames; every other channel is zero;
// - one LSTM cell computes tanh(400 * mean - 2) with its input and output gates
//   open and its forget gate shut, so a window's result does not depend on the
//   windows before it;
// - the output is sigmoid(8 * relu(h) - 3.9).
// Silence (all zeros) gives p = 0.0198; a tone or noise above about -45 dBFS
// gives p = 0.899; the decision threshold 0.5 sits at a mean magnitude of about
// 0.0065 (a sine of amplitude 0.006). Segments therefore follow the loud parts
// of the audio to within one 32 ms window plus whisper.cpp's padding.
// The file is fully determined by the constants below: no randomness.

#include "LegacyGgmlWriter.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

using tolvane::tools::LegacyGgmlWriter;
using tolvane::tools::LegacyTensor;

constexpr int32_t kWindow = 512;
constexpr int32_t kContext = 64;
constexpr int32_t kFftSize = 256;
constexpr int32_t kBins = kFftSize / 2 + 1;  // 129
constexpr int32_t kHop = 128;                // also the LSTM input size
constexpr int32_t kHidden = 128;

struct EncoderLayer {
  int32_t in;
  int32_t out;
  int32_t kernel;
};
constexpr EncoderLayer kEncoder[] = {{kBins, 128, 3}, {128, 64, 3}, {64, 64, 3}, {64, 128, 3}};

constexpr float kCellGain = 400.0f;
constexpr float kCellBias = -2.0f;
constexpr float kGateOpen = 20.0f;  // sigmoid(20) = 1 - 2e-9
constexpr float kOutputGain = 8.0f;
constexpr float kOutputBias = -3.9f;

LegacyTensor stftBasis() {
  LegacyTensor basis("_model.stft.forward_basis_buffer", {kFftSize, 1, 2 * kBins}, GGML_TYPE_F16);
  for (int bin = 0; bin < kBins; ++bin) {
    for (int n = 0; n < kFftSize; ++n) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kFftSize);
      const double phase = 2.0 * std::numbers::pi * bin * n / kFftSize;
      basis.at(n, 0, bin) = static_cast<float>(hann * std::cos(phase));
      basis.at(n, 0, kBins + bin) = static_cast<float>(-hann * std::sin(phase));
    }
  }
  return basis;
}

// Channel 0 of each encoder layer carries the mean: the first layer averages
// the bins of each frame (centre tap), the two stride-2 layers average two
// neighbouring frames each (taps 1 and 2 read positions 2t and 2t+1), the last
// passes it on.
std::vector<LegacyTensor> encoder() {
  std::vector<LegacyTensor> layers;
  for (int i = 0; i < static_cast<int>(std::size(kEncoder)); ++i) {
    const EncoderLayer& shape = kEncoder[i];
    const std::string prefix = "_model.encoder." + std::to_string(i) + ".reparam_conv";
    LegacyTensor weight(prefix + ".weight", {shape.kernel, shape.in, shape.out}, GGML_TYPE_F16);
    switch (i) {
      case 0:
        for (int bin = 0; bin < shape.in; ++bin) {
          weight.at(1, bin, 0) = 1.0f / static_cast<float>(shape.in);
        }
        break;
      case 1:
      case 2:
        weight.at(1, 0, 0) = 0.5f;
        weight.at(2, 0, 0) = 0.5f;
        break;
      default:
        weight.at(1, 0, 0) = 1.0f;
        break;
    }
    layers.push_back(std::move(weight));
    layers.emplace_back(prefix + ".bias", std::vector<int32_t>{shape.out}, GGML_TYPE_F32);
  }
  return layers;
}

// Gate rows in whisper.cpp's order: input, forget, cell, output.
std::vector<LegacyTensor> lstm() {
  LegacyTensor inputWeight("_model.decoder.rnn.weight_ih", {kHop, 4 * kHidden}, GGML_TYPE_F32);
  LegacyTensor inputBias("_model.decoder.rnn.bias_ih", {4 * kHidden}, GGML_TYPE_F32);
  LegacyTensor hiddenWeight("_model.decoder.rnn.weight_hh", {kHidden, 4 * kHidden}, GGML_TYPE_F32);
  LegacyTensor hiddenBias("_model.decoder.rnn.bias_hh", {4 * kHidden}, GGML_TYPE_F32);
  for (int unit = 0; unit < kHidden; ++unit) {
    inputBias.at(unit) = kGateOpen;                 // input gate
    inputBias.at(kHidden + unit) = -kGateOpen;      // forget gate
    inputBias.at(3 * kHidden + unit) = kGateOpen;   // output gate
  }
  inputWeight.at(0, 2 * kHidden) = kCellGain;
  inputBias.at(2 * kHidden) = kCellBias;
  return {inputWeight, inputBias, hiddenWeight, hiddenBias};
}

void writeModel(const std::string& path) {
  LegacyGgmlWriter writer(path);
  writer.writeUint32(GGML_FILE_MAGIC);
  writer.writeString("silero-16k");
  for (int32_t version : {5, 1, 2}) {
    writer.writeInt32(version);
  }
  writer.writeInt32(kWindow);
  writer.writeInt32(kContext);
  writer.writeInt32(static_cast<int32_t>(std::size(kEncoder)));
  for (const EncoderLayer& layer : kEncoder) {
    writer.writeInt32(layer.in);
    writer.writeInt32(layer.out);
    writer.writeInt32(layer.kernel);
  }
  writer.writeInt32(kHop);     // LSTM input size
  writer.writeInt32(kHidden);  // LSTM hidden size
  writer.writeInt32(kHidden);  // final convolution input
  writer.writeInt32(1);        // final convolution output

  writer.writeTensor(stftBasis());
  for (const LegacyTensor& tensor : encoder()) {
    writer.writeTensor(tensor);
  }
  for (const LegacyTensor& tensor : lstm()) {
    writer.writeTensor(tensor);
  }
  LegacyTensor outputWeight("_model.decoder.decoder.2.weight", {kHidden, 1}, GGML_TYPE_F16);
  outputWeight.at(0) = kOutputGain;
  LegacyTensor outputBias("_model.decoder.decoder.2.bias", {1}, GGML_TYPE_F32);
  outputBias.at(0) = kOutputBias;
  writer.writeTensor(outputWeight);
  writer.writeTensor(outputBias);
  writer.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bin>\n", argv[0]);
    return 2;
  }
  try {
    writeModel(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_silero_model: %s\n", error.what());
    return 1;
  }
  return 0;
}
