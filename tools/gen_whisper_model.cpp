// gen_whisper_model [--tiny-size | --base-size] [--pad-to BYTES] <output.bin>
//
// Writes an English-only Whisper model in whisper.cpp's legacy ggml container
// that transcribes any audio as " hello world".
//
// Default shape, the fixture of every engine test that runs real whisper.cpp
// decoding (a few tens of milliseconds per 30-second window): n_vocab 51864
// (English-only: whisper.cpp hard-codes the special token ids, so the
// vocabulary cannot be smaller), state 32, 2 heads, one encoder and one
// decoder block (two decoder blocks would be taken for a distilled model),
// 1500 audio positions, 448 text positions, 80 mel bands, ftype 1 (f16
// matrices; an all-f32 model aborts in the convolution). About 4.2 MB, all
// encoder weights zero.
//
// --tiny-size: the dimensions of Whisper's smallest size class (state 384,
// 6 heads, 4 encoder and 4 decoder blocks; about 75 MB), for benchmarks whose
// figures depend on what the encoder costs. Its encoder weights are random,
// drawn from a fixed seed at the scale of a trained model (uniform, variance
// 1/fan-in), so the encoder computes a bounded, non-trivial output; the
// decoder is the same chain as below, and the answers are those of the default
// shape. The extra decoder blocks pass their input through (zero attention
// and MLP outputs) but cost their full compute.
//
// --base-size: the same at the dimensions of the English base model (state
// 512, 8 heads, 6 encoder and 6 decoder blocks; about 150 MB), for the
// benchmarks that time a decode as the application runs it. So that the
// decoder takes as many steps as it would for about ten seconds of speech,
// the phrase is 30 words long: " hello", " world", then " word2" to
// " word29", each followed by the next, the last by <|30.00|>. It is the
// only answer, for any audio, and has no repeated word, so no retry pass
// and no temperature fallback adds work a real transcript would not cause.
//
// --pad-to BYTES: the same model grown to BYTES by a longer text of its last
// filler token (which the model never says), so that the file has the size
// of a real model file: the model store refuses model files far smaller
// than the model they are named after.
//
// How it decides: every attention output projection (self and cross) is zero,
// so the decoder's output at a position depends on the input token alone, and
// the encoder cannot influence it. Seven tokens have an
// embedding, each on its own pair of dimensions; the decoder block's MLP maps
// each of them to the embedding of its successor, and the final layer norm's
// bias points at <|endoftext|>, which is therefore the answer for every other
// input token. The successor table:
//
//   <|startoftranscript|> -> <|0.00|>
//   <|notimestamps|>      -> " hello"
//   <|0.00|>              -> " hello"
//   " hello"              -> " world"
//   " world"              -> <|30.00|>   (<|endoftext|> when timestamps are off;
//                                          --base-size: " word2", and so on)
//   <|30.00|>             -> <|endoftext|>
//
// The successor's logit is about 80 and every other logit at most 20 (without
// timestamps, where <|30.00|> is suppressed after " world", <|endoftext|> wins
// with 20 against 8), so greedy decoding, beam search and sampling at the
// fallback temperatures agree, every token has a log-probability of about 0
// (no temperature fallback) and the no-speech probability is about 0. The
// layer norms the chain passes through (the chain block's MLP norm and the
// final norm) carry a gain of sqrt(32 / state), so these figures hold for
// every state size. What whisper_full makes of it:
// - one segment " hello world" per 30-second window of audio, from the window
//   start to the window start + 30 s (the closing <|30.00|> makes whisper.cpp
//   move on by a whole window); audio shorter than 100 ms gives no segment;
// - the same with no_timestamps or single_segment;
// - the prompt before <|startoftranscript|> (initial_prompt, previous text) has
//   no effect, since only the last prompt token matters.
// The file is fully determined by the constants below and the shape: the
// random encoder weights of --tiny-size come from a fixed-seed generator of
// our own, identical on every platform.

#include "LegacyGgmlWriter.h"
#include "WeightSource.h"

#include <algorithm>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tolvane::tools::LegacyGgmlWriter;
using tolvane::tools::LegacyTensor;
using tolvane::tools::WeightSource;

constexpr int32_t kVocabSize = 51864;
constexpr int32_t kAudioContext = 1500;
constexpr int32_t kTextContext = 448;
constexpr int32_t kMelBands = 80;
constexpr int32_t kFtypeF16 = 1;

constexpr int32_t kFftBins = 201;  // 400-point FFT at 16 kHz
constexpr int32_t kSampleRate = 16000;

// Sizes that differ between the shapes. The audio and text sides share
// the state size and head count (whisper.cpp requires equal states).
struct Shape {
  int32_t state;
  int32_t heads;
  int32_t audioLayers;
  int32_t textLayers;
  bool randomEncoder;
  int32_t phraseWords;  // tokens of the answer: " hello", " world", " word2", ...
};

constexpr Shape kTestShape{32, 2, 1, 1, false, 2};
constexpr Shape kTinyShape{384, 6, 4, 4, true, 2};
constexpr Shape kBaseShape{512, 8, 6, 6, true, 30};

// The state size the chain's amplitudes below were chosen for; other sizes
// scale the chain's layer norms by sqrt(kChainState / state).
constexpr int32_t kChainState = 32;
// Seed of the random encoder weights.
constexpr uint64_t kEncoderSeed = 0x7a1e5eedull;

// Token ids whisper.cpp uses for an English-only vocabulary.
constexpr int32_t kTokenEot = 50256;
constexpr int32_t kTokenSot = 50257;
constexpr int32_t kTokenNoTimestamps = 50362;
constexpr int32_t kTokenTimestampBegin = 50363;      // <|0.00|>
constexpr int32_t kTokenTimestampEnd = 50363 + 1500;  // <|30.00|>, the last id

// Ordinary tokens: the 256 single bytes first (" " must exist: whisper.cpp
// suppresses it at the start), then the words of the phrase.
constexpr int32_t kTokenHello = 256;
constexpr int32_t kStoredTokens = 50256;  // ids below <|endoftext|>

// Embedding amplitude of a chain token on its two dimensions, and the MLP's
// output amplitude for the successor (ten times larger, so that the successor
// dominates the final layer norm).
constexpr float kEmbedding = 10.0f;
constexpr float kSuccessor = 100.0f;
// Final layer-norm bias towards <|endoftext|>: its logit for any token without
// an embedding (the others then score 0).
constexpr float kEndBias = 1.0f;

struct Link {
  int32_t token;
  int32_t next;
};

// The phrase's words are the ordinary tokens from " hello" on, in order.
int32_t phraseToken(int word) { return kTokenHello + word; }

// Each chain token, in the order of its dimension pair (2k, 2k+1).
std::vector<int32_t> chainTokens(const Shape& shape) {
  std::vector<int32_t> tokens = {kTokenSot, kTokenNoTimestamps, kTokenTimestampBegin};
  for (int word = 0; word < shape.phraseWords; ++word) {
    tokens.push_back(phraseToken(word));
  }
  tokens.push_back(kTokenTimestampEnd);
  tokens.push_back(kTokenEot);
  return tokens;
}

std::vector<Link> links(const Shape& shape) {
  std::vector<Link> out = {{kTokenSot, kTokenTimestampBegin},
                           {kTokenNoTimestamps, kTokenHello},
                           {kTokenTimestampBegin, kTokenHello}};
  for (int word = 0; word + 1 < shape.phraseWords; ++word) {
    out.push_back({phraseToken(word), phraseToken(word + 1)});
  }
  out.push_back({phraseToken(shape.phraseWords - 1), kTokenTimestampEnd});
  out.push_back({kTokenTimestampEnd, kTokenEot});
  return out;
}

int chainIndex(const std::vector<int32_t>& chain, int32_t token) {
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (chain[k] == token) {
      return static_cast<int>(k);
    }
  }
  throw std::logic_error("token not in chain");
}

// Slaney-style mel filter bank (the kind Whisper ships), 80 x 201.
std::vector<float> melFilters() {
  auto hzToMel = [](double hz) {
    const double linearStep = 200.0 / 3.0;
    const double logStart = 1000.0;
    const double logStep = std::log(6.4) / 27.0;
    return hz < logStart ? hz / linearStep : logStart / linearStep + std::log(hz / logStart) / logStep;
  };
  auto melToHz = [](double mel) {
    const double linearStep = 200.0 / 3.0;
    const double logStart = 1000.0;
    const double logStartMel = logStart / linearStep;
    const double logStep = std::log(6.4) / 27.0;
    return mel < logStartMel ? mel * linearStep : logStart * std::exp(logStep * (mel - logStartMel));
  };

  std::vector<double> edges(kMelBands + 2);
  const double melMax = hzToMel(kSampleRate / 2.0);
  for (int i = 0; i < kMelBands + 2; ++i) {
    edges[i] = melToHz(melMax * i / (kMelBands + 1));
  }
  std::vector<float> filters(static_cast<size_t>(kMelBands) * kFftBins, 0.0f);
  for (int m = 0; m < kMelBands; ++m) {
    const double lower = edges[m], centre = edges[m + 1], upper = edges[m + 2];
    const double norm = 2.0 / (upper - lower);
    for (int f = 0; f < kFftBins; ++f) {
      const double hz = f * (kSampleRate / 2.0) / (kFftBins - 1);
      const double rising = (hz - lower) / (centre - lower);
      const double falling = (upper - hz) / (upper - centre);
      const double weight = std::max(0.0, std::min(rising, falling));
      filters[static_cast<size_t>(m) * kFftBins + f] = static_cast<float>(weight * norm);
    }
  }
  return filters;
}

std::vector<std::string> vocabulary(const Shape& shape, std::size_t paddingBytes) {
  std::vector<std::string> tokens;
  tokens.reserve(kStoredTokens);
  for (int b = 0; b < 256; ++b) {
    tokens.emplace_back(1, static_cast<char>(b));
  }
  tokens.emplace_back(" hello");
  tokens.emplace_back(" world");
  for (int word = 2; word < shape.phraseWords; ++word) {
    tokens.push_back(" word" + std::to_string(word));
  }
  // Fillers that no valid UTF-8 text can contain, so prompts never tokenize
  // into them.
  while (static_cast<int32_t>(tokens.size()) < kStoredTokens) {
    tokens.push_back("\xff" + std::to_string(tokens.size()));
  }
  tokens.back().append(paddingBytes, 'x');
  return tokens;
}

// Whisper's sinusoidal audio position embedding: sines of the position at
// geometrically spaced rates in the first half of the state, cosines in the
// second.
void fillSinusoids(LegacyTensor& embedding) {
  const int32_t half = embedding.shape[0] / 2;
  const int32_t positions = embedding.shape[1];
  const double rateStep = std::log(10000.0) / (half - 1);
  for (int32_t t = 0; t < positions; ++t) {
    for (int32_t c = 0; c < half; ++c) {
      const double angle = t * std::exp(-rateStep * c);
      embedding.at(c, t) = static_cast<float>(std::sin(angle));
      embedding.at(half + c, t) = static_cast<float>(std::cos(angle));
    }
  }
}

// Layer norm with unit weight and zero bias.
void addLayerNorm(std::vector<LegacyTensor>& out, const std::string& prefix, int32_t state) {
  out.emplace_back(prefix + ".weight", std::vector<int32_t>{state}, GGML_TYPE_F32).fill(1.0f);
  out.emplace_back(prefix + ".bias", std::vector<int32_t>{state}, GGML_TYPE_F32);
}

// Attention with zero weights: its output projection is zero, so the block
// passes its input through unchanged.
void addSilentAttention(std::vector<LegacyTensor>& out, const std::string& prefix, int32_t state) {
  out.emplace_back(prefix + ".query.weight", std::vector<int32_t>{state, state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".query.bias", std::vector<int32_t>{state}, GGML_TYPE_F32);
  out.emplace_back(prefix + ".key.weight", std::vector<int32_t>{state, state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".value.weight", std::vector<int32_t>{state, state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".value.bias", std::vector<int32_t>{state}, GGML_TYPE_F32);
  out.emplace_back(prefix + ".out.weight", std::vector<int32_t>{state, state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".out.bias", std::vector<int32_t>{state}, GGML_TYPE_F32);
}

void addMlp(std::vector<LegacyTensor>& out, const std::string& prefix, int32_t state) {
  out.emplace_back(prefix + ".0.weight", std::vector<int32_t>{state, 4 * state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".0.bias", std::vector<int32_t>{4 * state}, GGML_TYPE_F32);
  out.emplace_back(prefix + ".2.weight", std::vector<int32_t>{4 * state, state}, GGML_TYPE_F16);
  out.emplace_back(prefix + ".2.bias", std::vector<int32_t>{state}, GGML_TYPE_F32);
}

LegacyTensor& find(std::vector<LegacyTensor>& tensors, const std::string& name) {
  for (auto& tensor : tensors) {
    if (tensor.name == name) {
      return tensor;
    }
  }
  throw std::logic_error("no tensor " + name);
}

std::vector<LegacyTensor> tensors(const Shape& shape) {
  const int32_t state = shape.state;
  std::vector<LegacyTensor> out;
  out.reserve(static_cast<size_t>(16 + 16 * shape.audioLayers + 24 * shape.textLayers));

  // Encoder: zero weights (its output is then zero for any audio), or random
  // ones with whisper's position embedding.
  out.emplace_back("encoder.positional_embedding", std::vector<int32_t>{state, kAudioContext}, GGML_TYPE_F32);
  out.emplace_back("encoder.conv1.weight", std::vector<int32_t>{3, kMelBands, state}, GGML_TYPE_F16);
  out.emplace_back("encoder.conv1.bias", std::vector<int32_t>{1, state}, GGML_TYPE_F32);
  out.emplace_back("encoder.conv2.weight", std::vector<int32_t>{3, state, state}, GGML_TYPE_F16);
  out.emplace_back("encoder.conv2.bias", std::vector<int32_t>{1, state}, GGML_TYPE_F32);
  addLayerNorm(out, "encoder.ln_post", state);
  for (int layer = 0; layer < shape.audioLayers; ++layer) {
    const std::string block = "encoder.blocks." + std::to_string(layer);
    addLayerNorm(out, block + ".attn_ln", state);
    addSilentAttention(out, block + ".attn", state);
    addLayerNorm(out, block + ".mlp_ln", state);
    addMlp(out, block + ".mlp", state);
  }
  if (shape.randomEncoder) {
    WeightSource source(kEncoderSeed);
    for (LegacyTensor& tensor : out) {
      // Matrices and convolution kernels; biases stay zero, layer norms unit.
      if (tensor.type == GGML_TYPE_F16) {
        source.fill(tensor);
      }
    }
    fillSinusoids(find(out, "encoder.positional_embedding"));
  }

  // Decoder.
  out.emplace_back("decoder.positional_embedding", std::vector<int32_t>{state, kTextContext}, GGML_TYPE_F32);
  out.emplace_back("decoder.token_embedding.weight", std::vector<int32_t>{state, kVocabSize}, GGML_TYPE_F16);
  addLayerNorm(out, "decoder.ln", state);
  for (int layer = 0; layer < shape.textLayers; ++layer) {
    const std::string block = "decoder.blocks." + std::to_string(layer);
    addLayerNorm(out, block + ".attn_ln", state);
    addSilentAttention(out, block + ".attn", state);
    addLayerNorm(out, block + ".cross_attn_ln", state);
    addSilentAttention(out, block + ".cross_attn", state);
    addLayerNorm(out, block + ".mlp_ln", state);
    addMlp(out, block + ".mlp", state);
  }

  // A chain token alone normalizes to +-sqrt(state / 2) on its two
  // dimensions; this gain brings it to the +-4 of the chain state size, and
  // scales the final norm's output the same way.
  const float chainGain = static_cast<float>(std::sqrt(static_cast<double>(kChainState) / state));
  find(out, "decoder.blocks.0.mlp_ln.weight").fill(chainGain);
  find(out, "decoder.ln.weight").fill(chainGain);

  // Chain token k lives on dimensions (2k, 2k+1) with opposite signs, which
  // keeps its mean zero so the layer norms leave its direction intact.
  const std::vector<int32_t> chain = chainTokens(shape);
  LegacyTensor& embedding = find(out, "decoder.token_embedding.weight");
  for (std::size_t k = 0; k < chain.size(); ++k) {
    embedding.at(static_cast<int32_t>(2 * k), chain[k]) = kEmbedding;
    embedding.at(static_cast<int32_t>(2 * k + 1), chain[k]) = -kEmbedding;
  }

  // One hidden unit per link. After the MLP layer norm a chain token reads
  // +4/-4 on its two dimensions; the unit fires at 2*(4+4) - 12 = 4 for its
  // token and sits at -12 otherwise, where ggml's GELU is exactly 0.
  const std::string mlp = "decoder.blocks.0.mlp";
  LegacyTensor& up = find(out, mlp + ".0.weight");
  LegacyTensor& upBias = find(out, mlp + ".0.bias");
  LegacyTensor& down = find(out, mlp + ".2.weight");
  upBias.fill(-12.0f);
  const std::vector<Link> successors = links(shape);
  for (int unit = 0; unit < static_cast<int>(successors.size()); ++unit) {
    const int from = chainIndex(chain, successors[unit].token);
    const int to = chainIndex(chain, successors[unit].next);
    up.at(2 * from, unit) = 2.0f;
    up.at(2 * from + 1, unit) = -2.0f;
    down.at(unit, 2 * to) = kSuccessor / 4.0f;
    down.at(unit, 2 * to + 1) = -kSuccessor / 4.0f;
  }

  LegacyTensor& finalBias = find(out, "decoder.ln.bias");
  const int end = chainIndex(chain, kTokenEot);
  finalBias.at(2 * end) = kEndBias;
  finalBias.at(2 * end + 1) = -kEndBias;
  return out;
}

void writeModel(const std::string& path, const Shape& shape, std::size_t paddingBytes) {
  LegacyGgmlWriter writer(path);
  writer.writeUint32(GGML_FILE_MAGIC);
  for (int32_t value : {kVocabSize, kAudioContext, shape.state, shape.heads, shape.audioLayers, kTextContext,
                        shape.state, shape.heads, shape.textLayers, kMelBands, kFtypeF16}) {
    writer.writeInt32(value);
  }

  writer.writeInt32(kMelBands);
  writer.writeInt32(kFftBins);
  writer.writeFloats(melFilters());

  const std::vector<std::string> tokens = vocabulary(shape, paddingBytes);
  writer.writeInt32(static_cast<int32_t>(tokens.size()));
  for (const std::string& token : tokens) {
    writer.writeString(token);
  }

  for (const LegacyTensor& tensor : tensors(shape)) {
    writer.writeTensor(tensor);
  }
  writer.commit();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const Shape* shape = &kTestShape;
  std::uintmax_t padTo = 0;
  bool usable = !args.empty() && !args.back().starts_with("--");
  for (std::size_t i = 0; usable && i + 1 < args.size(); ++i) {
    if (args[i] == "--tiny-size") {
      shape = &kTinyShape;
    } else if (args[i] == "--base-size") {
      shape = &kBaseShape;
    } else if (args[i] == "--pad-to" && i + 2 < args.size()) {
      padTo = std::strtoumax(args[++i].c_str(), nullptr, 10);
      usable = padTo > 0;
    } else {
      usable = false;
    }
  }
  if (!usable) {
    std::fprintf(stderr, "usage: %s [--tiny-size | --base-size] [--pad-to BYTES] <output.bin>\n", argv[0]);
    return 2;
  }
  try {
    writeModel(args.back(), *shape, 0);
    const std::uintmax_t size = std::filesystem::file_size(args.back());
    if (size < padTo) writeModel(args.back(), *shape, static_cast<std::size_t>(padTo - size));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_whisper_model: %s\n", error.what());
    return 1;
  }
  return 0;
}
