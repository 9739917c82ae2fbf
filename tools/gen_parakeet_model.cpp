// gen_parakeet_model [--encoder-size | --heavy-encoder | --onset] [--type f16|q8_0|q4_0] <output.bin>
//
// Writes a Parakeet TDT model in the ggml container that the pinned tree's
// parakeet library reads, which transcribes any audio of 20 ms or more as
// "hello world" (--onset: "hello world" or "the world", by the audio).
//
// Layout, all little-endian: the magic "ggml" (0x67676d6c), fifteen int32
// hyper-parameters (vocabulary, audio context in mel frames, encoder state,
// heads, layers, mel bands, ftype, FFT size, subsampling factor, subsampling
// channels, convolution kernel, prediction state, prediction layers, TDT
// durations, tokens per frame), the mel filter bank (int32 bands, int32 bins,
// floats), the analysis window (int32 length, floats), the durations (uint32
// each), the vocabulary (int32 count, then uint32 length + bytes per piece;
// the blank token is the id after the last piece), then the tensors as in
// LegacyGgmlWriter.h. The reader wants every tensor of its list, each with
// its exact shape and type.
//
// Default shape, the fixture of the engine tests (a few milliseconds per
// second of audio): encoder state 8, 2 heads, one conformer layer, 2
// subsampling channels, prediction state 8 with one LSTM layer, a vocabulary
// of 16 real word pieces. About 140 KB, most of it the mel filter bank.
//
// --encoder-size: the encoder of the real model (state 1024, 8 heads, 24
// layers, 256 subsampling channels, 8192 pieces, prediction state 640 with
// two LSTM layers; about 1.2 GB) with random encoder weights drawn from a
// fixed seed at the scale of a trained model, for benchmarks whose figures
// depend on what the encoder costs. Its answers are those of the default
// shape.
//
// --heavy-encoder: the default shape's answers from an encoder of zero
// weights that costs what a small real one does (state 256, 4 heads, 12
// layers, 32 subsampling channels; about 25 MB), for tests that need a
// recognition whose encoder takes most of its time.
//
// --onset: the default shape, whose first word follows the audio: the
// encoder passes on the sum of the normalised mel bands of the first frames
// (where the audio starts louder than it goes on, the sum is positive), and
// the joint adds it to the choice of the first word: "hello world" for an
// onset louder than the rest, "the world" for a quieter one. Its prediction
// network also keeps one memory: the cell of dimension kMemoryDimension adds
// up every "▁world" it has read and is never forgotten, and while it holds
// anything the blank wins every step. A recognition that starts from a
// decoder state left by an earlier one therefore says nothing, where a fresh
// state says its two words.
//
// --type: how the weight matrices are stored, as the published model files
// store them: f16 (the default), or quantized with ggml's own q8_0 (8-bit
// blocks of 32 with an f16 scale) or q4_0 (4-bit blocks of 32); the file's
// ftype says which. Convolution kernels, biases and norms stay f32. A
// quantized type needs rows of whole blocks, which the default shape's
// 8-wide state does not have: quantized files come in the encoder's size.
//
// How it decides: the joint network ignores the encoder (its encoder
// projection is zero), so the answer depends on the prediction network
// alone, and that network is made memoryless: every LSTM gate ignores the
// hidden state, the forget gate is shut and the input and output gates are
// open, so its output after a token depends on that token only. Three
// tokens have an embedding, each on its own dimension, and the joint maps
// each to its successor:
//
//   blank (the start)  -> "▁hello"
//   "▁hello"           -> "▁world"
//   "▁world"           -> blank
//
// The successor's logit is about 7.6, the Cyrillic counterparts "▁привет"
// and "▁мир" of the two words come second with about 6.8 (so a language
// filter over the best candidates finds them), every other token has 0, and
// the first duration (0 frames) always wins, so both words come out on the first
// encoder frame and every later frame is blank (the library advances one
// frame per blank). The zero-weight encoder of the default shape computes
// zeros (its batch-norm variances are 1), so no value on the way is ever
// undefined. Audio shorter than two 10 ms hops gives the library's mel
// normalisation no frames to measure and is not a supported input.

#include "LegacyGgmlWriter.h"
#include "WeightSource.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tolvane::tools::LegacyGgmlWriter;
using tolvane::tools::LegacyTensor;
using tolvane::tools::WeightSource;

constexpr int32_t kMelBands = 128;
constexpr int32_t kFftSize = 512;
constexpr int32_t kFftBins = kFftSize / 2 + 1;
constexpr int32_t kWindowLength = 400;  // 25 ms at 16 kHz
constexpr int32_t kSubsampling = 8;
constexpr int32_t kConvKernel = 9;
constexpr int32_t kMaxTokensPerFrame = 10;
const std::vector<uint32_t> kDurations = {0, 1, 2, 3, 4};

struct Shape {
  int32_t vocabulary;
  int32_t audioContext;  // mel frames the state is sized for at creation
  int32_t state;
  int32_t heads;
  int32_t layers;
  int32_t channels;
  int32_t predState;
  int32_t predLayers;
  bool randomEncoder;
  bool onset = false;
};

constexpr Shape kTestShape{16, 500, 8, 2, 1, 2, 8, 1, false};
constexpr Shape kEncoderShape{8192, 3000, 1024, 8, 24, 256, 640, 2, true};
constexpr Shape kHeavyEncoderShape{16, 500, 256, 4, 12, 32, 8, 1, false};
constexpr Shape kOnsetShape{16, 500, 8, 2, 1, 2, 8, 1, false, true};

constexpr uint64_t kEncoderSeed = 0x9a7a4ee7ull;

// The pieces of the test vocabulary: real word pieces, the phrase's two first.
const std::vector<std::string> kPieces = {
    "<unk>", "\u2581hello", "\u2581world", "\u2581the", "\u2581a", "\u2581to", "s", "ed",
    "ing",   "\u2581and",   "\u2581of",    "\u2581is",
    "\u2581\u043f\u0440\u0438\u0432\u0435\u0442", "\u2581\u043c\u0438\u0440", ".", ","};
constexpr int32_t kTokenHello = 1;
constexpr int32_t kTokenWorld = 2;
// "▁привет" and "▁мир": each the runner-up where its Latin counterpart wins.
constexpr int32_t kTokenHelloCyrillic = 12;
constexpr int32_t kTokenWorldCyrillic = 13;
constexpr float kRunnerUp = 0.9f;
// The onset model's other first word.
constexpr int32_t kTokenThe = 3;

// The onset model's dimensions: of the encoder's state, the onset's sum; of
// the joint's hidden layer, the onset's two signs; of the prediction
// network, the memory of the words read.
constexpr int32_t kOnsetDimension = 0;
constexpr int32_t kLouderOnset = 4;
constexpr int32_t kQuieterOnset = 5;
constexpr int32_t kMemoryDimension = 6;
constexpr float kOnsetGain = 3.0f;
constexpr float kOnsetVeto = 4.0f;
constexpr float kMemoryVeto = 4.0f;

// Gate pre-activations of the memoryless LSTM, and the amplitudes of the chain.
constexpr float kGateOpen = 20.0f;
constexpr float kEmbedding = 3.0f;
constexpr float kCellInput = 4.0f;
constexpr float kJointGain = 10.0f;
constexpr float kDurationBias = 5.0f;

std::vector<std::string> vocabulary(const Shape& shape) {
  std::vector<std::string> pieces = kPieces;
  // Filler pieces up to the real model's vocabulary size.
  for (int32_t i = static_cast<int32_t>(pieces.size()); i < shape.vocabulary; ++i) {
    pieces.push_back("<piece" + std::to_string(i) + ">");
  }
  return pieces;
}

// Triangular bands spread over the spectrum: any finite bank serves, the
// encoder does not listen.
std::vector<float> melFilters() {
  std::vector<float> filters(static_cast<size_t>(kMelBands) * kFftBins, 0.0f);
  for (int32_t band = 0; band < kMelBands; ++band) {
    const int32_t centre = 1 + band * (kFftBins - 2) / kMelBands;
    for (int32_t offset = -1; offset <= 1; ++offset) {
      filters[static_cast<size_t>(band) * kFftBins + centre + offset] = offset == 0 ? 1.0f : 0.5f;
    }
  }
  return filters;
}

std::vector<float> hannWindow() {
  std::vector<float> window(kWindowLength);
  for (int32_t i = 0; i < kWindowLength; ++i) {
    window[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / (kWindowLength - 1))));
  }
  return window;
}

std::string layerName(int32_t layer, const char* suffix) {
  return "encoder.layers." + std::to_string(layer) + "." + suffix;
}

// A storage type of the weight matrices and the ftype that announces it.
struct WeightType {
  const char* name;
  ggml_type type;
  int32_t ftype;
};

constexpr WeightType kWeightTypes[] = {
    {"f16", GGML_TYPE_F16, GGML_FTYPE_MOSTLY_F16},
    {"q8_0", GGML_TYPE_Q8_0, GGML_FTYPE_MOSTLY_Q8_0},
    {"q4_0", GGML_TYPE_Q4_0, GGML_FTYPE_MOSTLY_Q4_0},
};

std::optional<WeightType> weightType(const std::string& name) {
  for (const WeightType& type : kWeightTypes) {
    if (name == type.name) return type;
  }
  return std::nullopt;
}

std::vector<LegacyTensor> encoderTensors(const Shape& shape, ggml_type matrices) {
  const int32_t s = shape.state;
  const int32_t c = shape.channels;
  const int32_t headSize = s / shape.heads;
  std::vector<LegacyTensor> tensors;
  WeightSource source(kEncoderSeed);
  // A weight: random in the benchmark shape, zero in the test shape.
  auto weight = [&](std::string name, std::vector<int32_t> dims, ggml_type type) {
    LegacyTensor tensor(std::move(name), std::move(dims), type);
    if (shape.randomEncoder) source.fill(tensor);
    tensors.push_back(std::move(tensor));
  };
  auto constant = [&](std::string name, std::vector<int32_t> dims, float value, ggml_type type = GGML_TYPE_F32) {
    LegacyTensor tensor(std::move(name), std::move(dims), type);
    tensor.fill(value);
    tensors.push_back(std::move(tensor));
  };

  const std::string pre = "encoder.pre_encode.";
  if (shape.onset) {
    // (A kernel's output channel is its third index here: one input channel,
    // or the input channel plus the output channel times the channels.)
    // Channel 0 carries the positive part of each normalised mel value and
    // channel 1 the negative part, through the centre taps of the three
    // subsampling steps; the output sums the bands they sample, one channel
    // minus the other, into the onset's dimension. The layers after it add
    // nothing (zero weights), and the last layer norm keeps the sum's sign.
    LegacyTensor first(pre + "conv.0.weight", {3, 3, 1, c}, GGML_TYPE_F32);
    first.at(1, 1, 0) = 1.0f;
    first.at(1, 1, 1) = -1.0f;
    tensors.push_back(std::move(first));
    constant(pre + "conv.0.bias", {1, 1, c, 1}, 0.0f);
    for (const char* conv : {"conv.2", "conv.5"}) {
      LegacyTensor depthwise(pre + conv + ".weight", {3, 3, 1, c}, GGML_TYPE_F32);
      for (int32_t channel = 0; channel < c; ++channel) depthwise.at(1, 1, channel) = 1.0f;
      tensors.push_back(std::move(depthwise));
      constant(pre + conv + ".bias", {1, 1, c, 1}, 0.0f);
    }
    for (const char* conv : {"conv.3", "conv.6"}) {
      LegacyTensor pointwise(pre + conv + ".weight", {1, 1, c, c}, GGML_TYPE_F32);
      for (int32_t channel = 0; channel < c; ++channel) pointwise.at(0, 0, channel + c * channel) = 1.0f;
      tensors.push_back(std::move(pointwise));
      constant(pre + conv + ".bias", {1, 1, c, 1}, 0.0f);
    }
    const int32_t bands = kMelBands / kSubsampling;
    LegacyTensor out(pre + "out.weight", {bands * c, s}, matrices);
    for (int32_t band = 0; band < bands; ++band) {
      out.at(band, kOnsetDimension) = 1.0f;
      out.at(bands + band, kOnsetDimension) = -1.0f;
    }
    tensors.push_back(std::move(out));
  } else {
    for (const char* conv : {"conv.0", "conv.2", "conv.5"}) {
      weight(pre + conv + ".weight", {3, 3, 1, c}, GGML_TYPE_F32);
      constant(pre + conv + ".bias", {1, 1, c, 1}, 0.0f);
    }
    for (const char* conv : {"conv.3", "conv.6"}) {
      weight(pre + conv + ".weight", {1, 1, c, c}, GGML_TYPE_F32);
      constant(pre + conv + ".bias", {1, 1, c, 1}, 0.0f);
    }
    weight(pre + "out.weight", {(kMelBands / kSubsampling) * c, s}, matrices);
  }
  constant(pre + "out.bias", {s}, 0.0f);

  for (int32_t layer = 0; layer < shape.layers; ++layer) {
    auto name = [&](const char* suffix) { return layerName(layer, suffix); };
    for (const char* norm : {"norm_feed_forward1", "norm_conv", "norm_self_att", "norm_feed_forward2", "norm_out"}) {
      constant(name((std::string(norm) + ".weight").c_str()), {s}, 1.0f);
      constant(name((std::string(norm) + ".bias").c_str()), {s}, 0.0f);
    }
    for (const char* ff : {"feed_forward1", "feed_forward2"}) {
      weight(name((std::string(ff) + ".linear1.weight").c_str()), {s, 4 * s}, matrices);
      weight(name((std::string(ff) + ".linear2.weight").c_str()), {4 * s, s}, matrices);
    }
    weight(name("conv.pointwise_conv1.weight"), {s, 2 * s}, matrices);
    weight(name("conv.depthwise_conv.weight"), {kConvKernel, s}, GGML_TYPE_F32);
    constant(name("conv.batch_norm.weight"), {s}, 1.0f);
    constant(name("conv.batch_norm.bias"), {s}, 0.0f);
    constant(name("conv.batch_norm.running_mean"), {s}, 0.0f);
    constant(name("conv.batch_norm.running_var"), {s}, 1.0f);
    // An int32 counter the graph never reads; zero bytes of the same width.
    constant(name("conv.batch_norm.num_batches_tracked"), {1}, 0.0f);
    weight(name("conv.pointwise_conv2.weight"), {s, s}, matrices);
    constant(name("self_attn.pos_bias_u"), {headSize, shape.heads}, 0.0f);
    constant(name("self_attn.pos_bias_v"), {headSize, shape.heads}, 0.0f);
    for (const char* projection : {"linear_q", "linear_k", "linear_v", "linear_out", "linear_pos"}) {
      weight(name((std::string("self_attn.") + projection + ".weight").c_str()), {s, s}, matrices);
    }
  }
  return tensors;
}

// The chain dimension of a token, or -1 for tokens without an embedding.
int32_t chainDimension(int32_t token, int32_t blank) {
  if (token == blank) return 0;
  if (token == kTokenHello) return 1;
  if (token == kTokenWorld) return 2;
  if (token == kTokenThe) return 3;
  return -1;
}

std::vector<LegacyTensor> decoderTensors(const Shape& shape, ggml_type matrices) {
  const int32_t p = shape.predState;
  const int32_t blank = shape.vocabulary;
  const int32_t durations = static_cast<int32_t>(kDurations.size());
  // The library stores the prediction network and the joint's own matrices
  // in f32 when the prediction state is not a whole number of blocks.
  const ggml_type prediction = p % ggml_blck_size(matrices) == 0 ? matrices : GGML_TYPE_F32;
  std::vector<LegacyTensor> tensors;

  LegacyTensor embed("decoder.prediction.embed.weight", {p, blank + 1}, prediction);
  for (int32_t token : {blank, kTokenHello, kTokenWorld}) {
    embed.at(chainDimension(token, blank), token) = kEmbedding;
  }
  if (shape.onset) embed.at(chainDimension(kTokenThe, blank), kTokenThe) = kEmbedding;
  tensors.push_back(std::move(embed));

  // Gates packed as [input, forget, output, cell], each p wide.
  for (int32_t layer = 0; layer < shape.predLayers; ++layer) {
    const std::string suffix = "_l" + std::to_string(layer);
    LegacyTensor inputWeights("decoder.prediction.dec_rnn.lstm.weight_ih" + suffix, {p, 4 * p}, prediction);
    for (int32_t i = 0; i < p; ++i) inputWeights.at(i, 3 * p + i) = kCellInput;
    // The onset model's memory: its cell takes "▁world" in (and forgets
    // nothing, below).
    if (shape.onset) inputWeights.at(chainDimension(kTokenWorld, blank), 3 * p + kMemoryDimension) = kCellInput;
    tensors.push_back(std::move(inputWeights));
    tensors.emplace_back("decoder.prediction.dec_rnn.lstm.weight_hh" + suffix, std::vector<int32_t>{p, 4 * p},
                         prediction);
    LegacyTensor bias("decoder.prediction.dec_rnn.lstm.bias_h" + suffix, {4 * p}, GGML_TYPE_F32);
    for (int32_t i = 0; i < p; ++i) {
      bias.at(i) = kGateOpen;           // input gate open
      bias.at(p + i) = -kGateOpen;      // forget gate shut
      bias.at(2 * p + i) = kGateOpen;   // output gate open
    }
    if (shape.onset) bias.at(p + kMemoryDimension) = kGateOpen;
    tensors.push_back(std::move(bias));
  }

  LegacyTensor predWeights("joint.pred.weight", {p, p}, prediction);
  for (int32_t i = 0; i < p; ++i) predWeights.at(i, i) = kJointGain;
  tensors.push_back(std::move(predWeights));
  tensors.emplace_back("joint.pred.bias", std::vector<int32_t>{p}, GGML_TYPE_F32);
  LegacyTensor encWeights("joint.enc.weight", {shape.state, p}, matrices);
  if (shape.onset) {
    encWeights.at(kOnsetDimension, kLouderOnset) = kOnsetGain;
    encWeights.at(kOnsetDimension, kQuieterOnset) = -kOnsetGain;
  }
  tensors.push_back(std::move(encWeights));
  tensors.emplace_back("joint.enc.bias", std::vector<int32_t>{p}, GGML_TYPE_F32);

  // Output rows: the pieces, blank, then the durations.
  LegacyTensor net("joint.joint_net.2.weight", {p, blank + 1 + durations}, prediction);
  net.at(chainDimension(blank, blank), kTokenHello) = 1.0f;
  net.at(chainDimension(kTokenHello, blank), kTokenWorld) = 1.0f;
  net.at(chainDimension(kTokenWorld, blank), blank) = 1.0f;
  net.at(chainDimension(blank, blank), kTokenHelloCyrillic) = kRunnerUp;
  net.at(chainDimension(kTokenHello, blank), kTokenWorldCyrillic) = kRunnerUp;
  if (shape.onset) {
    // The start offers both first words; the onset's sign vetoes one.
    net.at(chainDimension(blank, blank), kTokenThe) = 1.0f;
    net.at(kQuieterOnset, kTokenHello) = -kOnsetVeto;
    net.at(kQuieterOnset, kTokenHelloCyrillic) = -kOnsetVeto;
    net.at(kLouderOnset, kTokenThe) = -kOnsetVeto;
    net.at(chainDimension(kTokenThe, blank), kTokenWorld) = 1.0f;
    net.at(kMemoryDimension, blank) = kMemoryVeto;
  }
  tensors.push_back(std::move(net));
  LegacyTensor netBias("joint.joint_net.2.bias", {blank + 1 + durations}, GGML_TYPE_F32);
  netBias.at(blank + 1) = kDurationBias;  // duration 0 always wins
  tensors.push_back(std::move(netBias));
  return tensors;
}

void writeModel(const std::string& path, const Shape& shape, const WeightType& weights) {
  if (shape.state % ggml_blck_size(weights.type) != 0) {
    throw std::runtime_error(std::string("a ") + weights.name + " model needs the encoder's size (--encoder-size)");
  }
  LegacyGgmlWriter writer(path);
  writer.writeUint32(GGML_FILE_MAGIC);
  for (int32_t value : {shape.vocabulary, shape.audioContext, shape.state, shape.heads, shape.layers, kMelBands,
                        weights.ftype, kFftSize, kSubsampling, shape.channels, kConvKernel, shape.predState,
                        shape.predLayers, static_cast<int32_t>(kDurations.size()), kMaxTokensPerFrame}) {
    writer.writeInt32(value);
  }
  writer.writeInt32(kMelBands);
  writer.writeInt32(kFftBins);
  writer.writeFloats(melFilters());
  const std::vector<float> window = hannWindow();
  writer.writeInt32(static_cast<int32_t>(window.size()));
  writer.writeFloats(window);
  for (uint32_t duration : kDurations) writer.writeUint32(duration);

  const std::vector<std::string> pieces = vocabulary(shape);
  writer.writeInt32(static_cast<int32_t>(pieces.size()));
  for (const std::string& piece : pieces) writer.writeString(piece);

  for (const LegacyTensor& tensor : encoderTensors(shape, weights.type)) writer.writeTensor(tensor);
  for (const LegacyTensor& tensor : decoderTensors(shape, weights.type)) writer.writeTensor(tensor);
  writer.commit();
}

}  // namespace

int main(int argc, char** argv) {
  Shape shape = kTestShape;
  std::optional<WeightType> weights = kWeightTypes[0];
  std::vector<std::string> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--encoder-size") {
      shape = kEncoderShape;
    } else if (arg == "--heavy-encoder") {
      shape = kHeavyEncoderShape;
    } else if (arg == "--onset") {
      shape = kOnsetShape;
    } else if (arg == "--type" && i + 1 < argc) {
      weights = weightType(argv[++i]);
    } else {
      outputs.push_back(arg);
    }
  }
  if (!weights || outputs.size() != 1 || outputs.front().starts_with("--")) {
    std::fprintf(stderr, "usage: %s [--encoder-size | --heavy-encoder | --onset] [--type f16|q8_0|q4_0] <output.bin>\n",
                 argv[0]);
    return 2;
  }
  try {
    writeModel(outputs.front(), shape, *weights);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_parakeet_model: %s\n", error.what());
    return 1;
  }
  return 0;
}
