// gen_sentencepiece_reference <output folder>
//
// Trains two small unigram models with the SentencePiece library (identity
// normalization, no byte fallback, spaces kept as they are) on generated prose
// and writes, for each vocabulary size V:
//   sentencepiece-unigram-V.model  the serialized model
//   sentencepiece-unigram-V.ids    one line per test text: the text, a tab, and
//                                  the ids the library gives it, space-separated
// The PocketTTS tokenizer's tests read both and check that our tokenizer gives
// the same ids. The library stays in this program only: it exports global
// flag objects under the same names as OpenFst's, and a process holding both
// libraries corrupts one with the other (it crashes on exit).
// Fixed seeds: the same texts on every run.

#include <sentencepiece_processor.h>
#include <sentencepiece_trainer.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class Sentences : public sentencepiece::SentenceIterator {
public:
  explicit Sentences(std::vector<std::string> sentences) : sentences_(std::move(sentences)) {}
  bool done() const override { return index_ >= sentences_.size(); }
  void Next() override { ++index_; }
  const std::string& value() const override { return sentences_[index_]; }
  sentencepiece::util::Status status() const override { return {}; }

private:
  std::vector<std::string> sentences_;
  std::size_t index_ = 0;
};

// Words with accented letters, capitals, and now and then a double space.
std::vector<std::string> proseSentences(unsigned seed, int count) {
  static const std::vector<std::string> words = {
      "the", "voice", "reads", "every", "sentence", "slowly", "and", "clearly", "while", "a", "quiet", "room",
      "listens", "to", "its", "warm", "tone", "über", "café", "naïve", "déjà", "vu", "straße", "mañana", "piñata",
      "river", "stone", "bright", "morning", "light", "falls", "on", "old", "wooden", "floors", "north", "winds",
      "carry", "songs", "over", "hills", "dictation", "speech", "model", "tokens", "pieces", "words", "flow"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  std::vector<std::string> sentences;
  for (int i = 0; i < count; ++i) {
    std::string sentence;
    for (int w = length(random); w > 0; --w) {
      if (!sentence.empty()) sentence += (random() % 17 == 0) ? "  " : " ";
      std::string word = words[pick(random)];
      if (random() % 5 == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
      sentence += word;
    }
    sentence += (random() % 3 == 0) ? "." : ",";
    sentences.push_back(sentence);
  }
  return sentences;
}

bool writeReference(const std::filesystem::path& folder, int vocabulary) {
  Sentences corpus(proseSentences(7, 1500));
  std::string model;
  const std::string arguments = "--model_type=unigram --vocab_size=" + std::to_string(vocabulary) +
                                " --normalization_rule_name=identity --byte_fallback=false"
                                " --remove_extra_whitespaces=false --add_dummy_prefix=true"
                                " --character_coverage=1.0 --num_threads=1 --minloglevel=2";
  if (const auto status = sentencepiece::SentencePieceTrainer::Train(arguments, &corpus, &model); !status.ok()) {
    std::fprintf(stderr, "gen_sentencepiece_reference: training failed: %s\n", status.ToString().c_str());
    return false;
  }
  sentencepiece::SentencePieceProcessor reference;
  if (!reference.LoadFromSerializedProto(model).ok() || reference.GetPieceSize() != vocabulary) {
    std::fprintf(stderr, "gen_sentencepiece_reference: the model of %d pieces does not load whole\n", vocabulary);
    return false;
  }

  const std::string stem = "sentencepiece-unigram-" + std::to_string(vocabulary);
  std::ofstream modelFile(folder / (stem + ".model"), std::ios::binary);
  modelFile << model;
  if (!modelFile) return false;
  std::ofstream ids(folder / (stem + ".ids"), std::ios::binary);
  for (const auto& text : proseSentences(11, 300)) {
    std::vector<int> expected;
    if (!reference.Encode(text, &expected).ok()) return false;
    ids << text << '\t';
    for (std::size_t i = 0; i < expected.size(); ++i) ids << (i ? " " : "") << expected[i];
    ids << '\n';
  }
  ids.flush();
  return bool(ids);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sentencepiece_reference <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (int vocabulary : {90, 150}) {
    if (!writeReference(folder, vocabulary)) {
      std::fprintf(stderr, "gen_sentencepiece_reference: could not write the model of %d pieces\n", vocabulary);
      return 1;
    }
  }
  return 0;
}
