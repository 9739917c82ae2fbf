// The PocketTTS tokenizer and chunker.
//
// EncodeAgainstReference: SentencePieceTokenizer::encode of 10 KB of prose
// against the reference library's Encode on the same unigram model (about
// 4,000 pieces, trained here with identity normalization and no byte
// fallback). Counter "speed_ratio" = the library's time / our time (goal: at
// least 1.0).
//
// ChunkAgainstOneEncode: chunkTextWithMetadata of a 2,000-word text without
// punctuation (budget 50) against one encode of the same text. The chunker
// encodes every growing candidate again, so "time_ratio" = chunking time /
// one encode is reported, not held to a goal.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"

#include <benchmark/benchmark.h>
#include <sentencepiece_processor.h>
#include <sentencepiece_trainer.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;

// Words made of syllables, so that the vocabulary has thousands of pieces to learn.
std::vector<std::string> wordList() {
  // Thirty syllables; each generated word joins one to four of them, so the trainer sees thousands
  // of distinct words that share pieces.
  static const char* const syllables[] = {"ta", "ri", "mon", "el", "sa", "ver", "lo", "qu", "ine", "dar", "os",
                                          "ke", "bri", "na", "tu", "sh", "ell", "pra", "ge", "wi", "dom", "ax",
                                          "fle", "cu", "ber", "io", "nt", "ste", "mar", "ply"};
  // A fixed seed gives the same word list on every run, so the trained model and both benchmarks'
  // inputs stay the same from run to run.
  std::mt19937 random(3);
  std::vector<std::string> words = {"the", "a", "and", "of", "to", "in", "is", "it", "was", "for"};
  // Ten common words come first, then random words until there are 3,000; repeats are not removed,
  // so a few entries may be the same word.
  while (words.size() < 3000) {
    std::string word;
    // 1 + random() % 4 ranges over 1 to 4; for example a draw of 6 gives 6 % 4 = 2, so three
    // syllables.
    for (int count = 1 + int(random() % 4); count > 0; --count) word += syllables[random() % std::size(syllables)];
    words.push_back(word);
  }
  return words;
}

std::string prose(std::size_t bytes, unsigned seed, bool punctuated) {
  // Built once and shared by every call, including the 6,000 corpus sentences and both benchmark
  // texts.
  static const auto words = wordList();
  std::mt19937 random(seed);
  // Frequent words first, as in real text.
  std::geometric_distribution<std::size_t> pick(0.0015);
  std::string text;
  int inSentence = 0;
  while (text.size() < bytes) {
    // The geometric draw has no upper bound, so it is clamped to the last word; with p = 0.0015
    // most draws fall in the first thousand or so entries.
    std::string word = words[std::min(pick(random), words.size() - 1)];
    // Only punctuated text gets a capital at each sentence start; the chunking text stays all
    // lower case.
    if (punctuated && inSentence == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    if (!text.empty()) text += ' ';
    text += word;
    // A sentence ends once its count passes 8 + random() % 10, so after 9 to 18 words; for example
    // a draw of 3 ends it at the 12th word. Three ends in four are a full stop, the fourth a
    // comma.
    if (punctuated && ++inSentence > 8 + int(random() % 10)) {
      text += random() % 4 ? "." : ",";
      inSentence = 0;
    }
  }
  // The text stops after the word that reaches `bytes`, so it can run over by one word and a mark.
  return text;
}

// Seven bytes per word is only an estimate; the caller asks for twice that many bytes and then
// cuts the text to an exact word count.
std::size_t wordCountTextBytes(int words) { return std::size_t(words) * 7; }

// Feeds the trainer 6,000 punctuated sentences of about 160 bytes each, seeded 100 and up so that
// none matches the benchmark texts, which use seeds 1 and 2.
class Corpus : public sentencepiece::SentenceIterator {
public:
  Corpus() {
    for (unsigned i = 0; i < 6000; ++i) sentences_.push_back(prose(160, 100 + i, true));
  }
  bool done() const override { return index_ >= sentences_.size(); }
  void Next() override { ++index_; }
  const std::string& value() const override { return sentences_[index_]; }
  sentencepiece::util::Status status() const override { return {}; }

private:
  std::vector<std::string> sentences_;
  std::size_t index_ = 0;
};

const std::string& model() {
  // Trained once per process and shared by both benchmarks; a failed training leaves an empty
  // string, which each benchmark checks before it does anything else.
  static const std::string serialized = [] {
    Corpus corpus;
    std::string out;
    // Identity normalization, no byte fallback and kept whitespace let both tokenizers read the
    // text exactly as given; hard_vocab_limit=false lets the trainer stop short of 4,000 pieces.
    const auto status = sentencepiece::SentencePieceTrainer::Train(
        "--model_type=unigram --vocab_size=4000 --hard_vocab_limit=false --normalization_rule_name=identity --byte_fallback=false"
        " --remove_extra_whitespaces=false --character_coverage=1.0 --num_threads=2 --minloglevel=2",
        &corpus, &out);
    if (!status.ok()) {
      std::fprintf(stderr, "training failed: %s\n", status.ToString().c_str());
      out.clear();
    }
    return out;
  }();
  return serialized;
}

tessaro::SentencePieceTokenizer ourTokenizer() {
  const std::string& bytes = model();
  // The span points into the static string returned by model(), which lives until the program
  // ends.
  return tessaro::SentencePieceTokenizer(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void EncodeAgainstReference(benchmark::State& state) {
  if (model().empty()) {
    state.SkipWithError("the reference trainer made no model");
    return;
  }
  const auto ours = ourTokenizer();
  sentencepiece::SentencePieceProcessor reference;
  if (!reference.LoadFromSerializedProto(model()).ok()) {
    state.SkipWithError("the reference library did not load the model");
    return;
  }
  const std::string text = prose(10 * 1024, 1, true);
  std::vector<int> expected;
  (void)reference.Encode(text, &expected);
  if (ours.encode(text) != expected) {
    state.SkipWithError("the two tokenizers disagree on the text");
    return;
  }
  double oursSeconds = 0;
  double peerSeconds = 0;
  // Both encoders run back to back in each iteration under the same conditions, so the benchmark's
  // own time per iteration covers both encoders.
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(ours.encode(text));
    auto middle = Clock::now();
    std::vector<int> ids;
    benchmark::DoNotOptimize(reference.Encode(text, &ids).ok());
    auto end = Clock::now();
    oursSeconds += std::chrono::duration<double>(middle - begin).count();
    peerSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double n = double(state.iterations());
  state.counters["pieces"] = double(ours.pieces().size());
  state.counters["tokens"] = double(expected.size());
  state.counters["ours_us"] = oursSeconds / n * 1e6;
  state.counters["library_us"] = peerSeconds / n * 1e6;
  // Above 1.0 means ours is faster: 200 µs for the library against 100 µs for ours gives 2.0.
  state.counters["speed_ratio"] = peerSeconds / oursSeconds;
}

void ChunkAgainstOneEncode(benchmark::State& state) {
  if (model().empty()) {
    state.SkipWithError("the reference trainer made no model");
    return;
  }
  const auto tokenizer = ourTokenizer();
  // 2000 × 7 × 2 = 28,000 bytes without punctuation, more than enough for 2,000 words.
  std::string text = prose(wordCountTextBytes(2000) * 2, 2, false);
  // Exactly 2,000 words.
  std::size_t at = 0;
  // Each find moves to the next space, so after 2,000 finds `at` is the space after word 2,000 and
  // the resize keeps exactly 2,000 words; if the text runs out first, `at` becomes npos and the
  // text is kept whole.
  for (int words = 0; words < 2000 && at != std::string::npos; ++words) at = text.find(' ', at + 1);
  if (at != std::string::npos) text.resize(at);
  double chunkSeconds = 0;
  double encodeSeconds = 0;
  std::size_t chunks = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    const auto result = tessaro::PocketTtsSynthesizer::chunkTextWithMetadata(text, tokenizer);
    auto middle = Clock::now();
    benchmark::DoNotOptimize(tokenizer.encode(text));
    auto end = Clock::now();
    // The input is the same every time, so the last iteration's chunk count stands for all of
    // them.
    chunks = result.size();
    chunkSeconds += std::chrono::duration<double>(middle - begin).count();
    encodeSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double n = double(state.iterations());
  state.counters["chunks"] = double(chunks);
  state.counters["chunk_ms"] = chunkSeconds / n * 1e3;
  state.counters["encode_ms"] = encodeSeconds / n * 1e3;
  // The chunker encodes each growing candidate again, so this ratio is expected to sit well above
  // 1.
  state.counters["time_ratio"] = chunkSeconds / encodeSeconds;
}

}  // namespace

BENCHMARK(EncodeAgainstReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChunkAgainstOneEncode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
