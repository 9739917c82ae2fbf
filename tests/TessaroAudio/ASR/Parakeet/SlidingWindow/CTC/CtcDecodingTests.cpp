#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/CtcDecoding.h"

#include "platform/ml/Float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>

namespace tessaro {
namespace {

namespace ml = platform::ml;
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

TEST(CtcDecoding, LogAddExp) {
  EXPECT_EQ(logAddExp(minusInfinity, -2.5f), -2.5f);
  EXPECT_EQ(logAddExp(-2.5f, minusInfinity), -2.5f);
  EXPECT_EQ(logAddExp(minusInfinity, minusInfinity), minusInfinity);
  EXPECT_FLOAT_EQ(logAddExp(std::log(0.25f), std::log(0.25f)), std::log(0.5f));
  EXPECT_NEAR(logAddExp(std::log(0.1f), std::log(0.7f)), std::log(0.8f), 1e-6);
}

TEST(CtcDecoding, TokenIdsBecomeText) {
  const CtcVocabulary vocabulary{{0, "\u2581hel"}, {1, "lo"}, {2, "\u2581world"}, {3, "\u2581"}, {4, "line\n"},
                                 {5, "\t"}};
  struct Case {
    std::vector<std::int64_t> ids;
    std::string text;
  };
  const std::vector<Case> cases{
      {{0, 1, 2}, "hello world"},     // the leading marker leaves no space
      {{0, 9, 1}, "hello"},           // an unknown id is dropped
      {{0, 3, 2}, "hel  world"},      // inner runs of spaces stay
      {{5, 0, 4}, "helline\n"},       // tabs trimmed, a line break kept
      {{3, 3}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeCtcTokenIds(c.ids, vocabulary), c.text);
}

const CtcVocabulary letters{{0, "a"}, {1, "b"}, {2, "c"}};

// A frame whose arg-max is `id` among `width` entries.
std::vector<float> peakAt(std::int64_t id, std::size_t width = 4) {
  std::vector<float> frame(width, -3.0f);
  frame[static_cast<std::size_t>(id)] = -0.1f;
  return frame;
}

TEST(CtcDecoding, GreedyCollapsesAdjacentRepeatsOnly) {
  // a, a, blank, a, b → a, a, b.
  EXPECT_EQ(ctcGreedyDecode({peakAt(0), peakAt(0), peakAt(3), peakAt(0), peakAt(1)}, letters, 3), "aab");
  // An empty frame is skipped and leaves the previous id as it was.
  EXPECT_EQ(ctcGreedyDecode({peakAt(0), {}, peakAt(0)}, letters, 3), "a");
  EXPECT_EQ(ctcGreedyDecode(CtcLogProbs{}, letters, 3), "");
  // The first index holding the maximum wins.
  EXPECT_EQ(ctcGreedyDecode({{-1.0f, -1.0f, -2.0f, -5.0f}}, letters, 3), "a");
}

ml::MultiArray asArray(const CtcLogProbs& frames, ml::DataType type) {
  std::vector<double> values;
  for (const auto& frame : frames) values.insert(values.end(), frame.begin(), frame.end());
  return ml::MultiArray::fromValues({1, static_cast<std::int64_t>(frames.size()),
                                     static_cast<std::int64_t>(frames.front().size())},
                                    type, values);
}

// The same frames as the second of two batch items, transposed in storage:
// strides that are neither dense nor row-major.
ml::MultiArray asStridedArray(const CtcLogProbs& frames) {
  const auto t = static_cast<std::int64_t>(frames.size());
  const auto v = static_cast<std::int64_t>(frames.front().size());
  ml::MultiArray storage({2, v, t}, ml::DataType::float32);
  for (std::int64_t i = 0; i < t; ++i)
    for (std::int64_t j = 0; j < v; ++j) storage.setValue({0, j, i}, frames[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  return ml::MultiArray::view(storage, 0, {1, t, v}, {2 * v * t, 1, t});
}

// Random log-softmax frames with values a float16 holds exactly.
CtcLogProbs randomFrames(std::mt19937& random, std::size_t frames, std::size_t width) {
  CtcLogProbs rows(frames, std::vector<float>(width));
  for (auto& row : rows) {
    float sum = 0.0f;
    for (float& value : row) {
      value = static_cast<float>(random() % 1000 + 1);
      sum += value;
    }
    for (float& value : row) value = ml::halfToFloat(ml::floatToHalf(std::log(value / sum)));
  }
  return rows;
}

TEST(CtcDecoding, ArraysOfEveryFloatTypeAndLayoutDecodeAsTheList) {
  std::mt19937 random(9);
  const CtcVocabulary vocabulary{{0, "\u2581a"}, {1, "b"}, {2, "\u2581c"}, {3, "d"}};
  for (int round = 0; round < 40; ++round) {
    const auto frames = randomFrames(random, 1 + random() % 12, 5);
    const std::string greedy = ctcGreedyDecode(frames, vocabulary, 4);
    const std::string beam = ctcBeamSearch(frames, vocabulary, nullptr, 4, 0.0f, 0.0f, 4, 3);
    for (const auto& array : {asArray(frames, ml::DataType::float16), asArray(frames, ml::DataType::float32),
                              asArray(frames, ml::DataType::float64), asStridedArray(frames)}) {
      EXPECT_EQ(ctcGreedyDecode(array, vocabulary, 4), greedy);
      EXPECT_EQ(ctcBeamSearch(array, vocabulary, nullptr, 4, 0.0f, 0.0f, 4, 3), beam);
    }
  }
}

TEST(CtcDecoding, RefusesWhatItCannotRead) {
  EXPECT_THROW(ctcGreedyDecode(ml::MultiArray({4, 5}, ml::DataType::float32), letters, 3), std::invalid_argument);
  EXPECT_THROW(ctcBeamSearch(ml::MultiArray({4, 5}, ml::DataType::float32), letters, nullptr, 2, 0, 0, 3, 2),
               std::invalid_argument);
  EXPECT_THROW(ctcGreedyDecode(ml::MultiArray({1, 2, 4}, ml::DataType::int32), letters, 3), std::invalid_argument);
  EXPECT_THROW(ctcGreedyDecode(ml::MultiArray({0, 2, 4}, ml::DataType::float32), letters, 3), std::invalid_argument);
  const CtcLogProbs frames{peakAt(0), peakAt(1)};
  EXPECT_THROW(ctcBeamSearch(frames, letters, nullptr, -1, 0, 0, 3, 2), std::invalid_argument);
  EXPECT_THROW(ctcBeamSearch(frames, letters, nullptr, 2, 0, 0, 3, -1), std::invalid_argument);
  EXPECT_THROW(ctcBeamSearch({peakAt(0), {-1.0f, -2.0f}}, letters, nullptr, 2, 0, 0, 3, 2), std::invalid_argument);
  EXPECT_EQ(ctcBeamSearch({{}, peakAt(0)}, letters, nullptr, 2, 0, 0, 3, 2), "");
  EXPECT_EQ(ctcBeamSearch(CtcLogProbs{}, letters, nullptr, 2, 0, 0, 3, 2), "");
}

// The language-model score of a labelling as the search adds it: each word
// scored once, when the next word begins or at the end.
float languageModelScore(const std::vector<std::int64_t>& labelling, const CtcVocabulary& vocabulary,
                         const ARPALanguageModel& lm, float weight, float bonus) {
  float total = 0.0f;
  std::string pending;
  std::optional<std::string> previous;
  for (std::int64_t id : labelling) {
    const std::string& piece = vocabulary.at(id);
    if (piece.starts_with("\u2581")) {
      if (!pending.empty()) {
        total += bonus + weight * lm.score(pending, previous);
        previous = pending;
      }
      pending = piece.substr(3);
    } else {
      pending += piece;
    }
  }
  if (!pending.empty()) total += bonus + weight * lm.score(pending, previous);
  return total;
}

// Every path through the frames, collapsed to its labelling; the labelling
// with the largest summed probability (plus its language-model score), and
// the margin to the runner-up.
std::pair<std::vector<std::int64_t>, double> bestLabelling(const CtcLogProbs& frames, std::int64_t blankId,
                                                           const CtcVocabulary& vocabulary,
                                                           const ARPALanguageModel* lm, float weight, float bonus) {
  const std::size_t width = frames.front().size();
  std::map<std::vector<std::int64_t>, double> probability;
  std::vector<std::size_t> path(frames.size(), 0);
  for (;;) {
    double logProb = 0.0;
    std::vector<std::int64_t> labelling;
    std::int64_t previous = -1;
    for (std::size_t t = 0; t < frames.size(); ++t) {
      logProb += frames[t][path[t]];
      const auto id = static_cast<std::int64_t>(path[t]);
      if (id != blankId && id != previous) labelling.push_back(id);
      previous = id;
    }
    probability[labelling] += std::exp(logProb);
    std::size_t t = 0;
    while (t < path.size() && ++path[t] == width) path[t++] = 0;
    if (t == path.size()) break;
  }
  std::vector<std::int64_t> best;
  double bestScore = -1e300, secondScore = -1e300;
  for (const auto& [labelling, p] : probability) {
    const double score = std::log(p) + (lm ? languageModelScore(labelling, vocabulary, *lm, weight, bonus) : 0.0);
    if (score > bestScore) {
      secondScore = bestScore;
      bestScore = score;
      best = labelling;
    } else if (score > secondScore) {
      secondScore = score;
    }
  }
  return {best, bestScore - secondScore};
}

TEST(CtcDecoding, WideBeamFindsTheMostProbableLabelling) {
  std::mt19937 random(3141);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const std::size_t width = 2 + random() % 3;  // 2…4 entries, one of them the blank
    const auto blankId = static_cast<std::int64_t>(random() % width);
    CtcVocabulary vocabulary;
    for (std::int64_t id = 0; id < static_cast<std::int64_t>(width); ++id)
      if (id != blankId) vocabulary[id] = std::string(1, static_cast<char>('a' + id));
    const auto frames = randomFrames(random, 1 + random() % 5, width);
    const auto [best, margin] = bestLabelling(frames, blankId, vocabulary, nullptr, 0, 0);
    if (margin < 1e-3) continue;  // too close to call in single precision
    ++compared;
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 10000, 0.0f, 0.0f, blankId, static_cast<int>(width)),
              decodeCtcTokenIds(best, vocabulary))
        << "round " << round;
    // Without a language model its weight and the word bonus change nothing.
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 10000, 5.0f, -3.0f, blankId, static_cast<int>(width)),
              decodeCtcTokenIds(best, vocabulary));
  }
  EXPECT_GT(compared, 250);
}

TEST(CtcDecoding, WideBeamWithALanguageModelFindsTheBestScoredLabelling) {
  std::mt19937 random(2718);
  const CtcVocabulary vocabulary{{0, "\u2581a"}, {1, "b"}, {2, "\u2581c"}};
  const std::vector<std::string> words{"a", "ab", "abb", "b", "bb", "c", "cb", "cbb"};
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    ARPALanguageModel lm;
    std::uniform_real_distribution<float> value(-4.0f, -0.1f);
    for (const auto& word : words)
      if (random() % 3 != 0) lm.unigrams[word] = {value(random), value(random) / 4};
    for (int i = 0; i < 6; ++i)
      lm.bigrams[words[random() % words.size()]][words[random() % words.size()]] = {value(random), 0.0f};
    const float weight = 0.2f + static_cast<float>(random() % 10) / 10.0f;
    const float bonus = static_cast<float>(random() % 5) - 2.0f;
    const auto frames = randomFrames(random, 1 + random() % 5, 4);
    const auto [best, margin] = bestLabelling(frames, 3, vocabulary, &lm, weight, bonus);
    if (margin < 1e-3) continue;
    ++compared;
    EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 10000, weight, bonus, 3, 3), decodeCtcTokenIds(best, vocabulary))
        << "round " << round;
  }
  EXPECT_GT(compared, 150);
}

TEST(CtcDecoding, ALoneWordIsScoredOnceAtTheEndWithoutAPreviousWord) {
  // "cat" 0.4 against "hat" 0.6; the model gives cat -1 and hat -2 (base 10).
  // Scored once, "cat" wins from a weight of ln 1.5 / ln 10 ≈ 0.176.
  const CtcVocabulary vocabulary{{0, "\u2581cat"}, {1, "\u2581hat"}};
  const CtcLogProbs frames{{std::log(0.4f), std::log(0.6f), std::log(1e-9f)}};
  ARPALanguageModel lm = ARPALanguageModel::parse("\\1-grams:\n-1 cat\n-2 hat\n");
  lm.bigrams["hat"]["cat"] = {-9.0f, 0.0f};  // never consulted: there is no previous word
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 4, 0.15f, 0.0f, 2, 2), "hat");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 4, 0.2f, 0.0f, 2, 2), "cat");
}

TEST(CtcDecoding, AWordIsScoredGivenThePreviousWordWhenTheNextBegins) {
  // "x" then "y" (0.45) or "z" (0.55). Alone the unigrams favour z, but the
  // bigram "x y" favours y by more than the acoustics favour z.
  const CtcVocabulary vocabulary{{0, "\u2581x"}, {1, "\u2581y"}, {2, "\u2581z"}};
  const CtcLogProbs frames{{std::log(0.98f), std::log(0.01f), std::log(0.005f), std::log(0.005f)},
                           {std::log(0.005f), std::log(0.005f), std::log(0.01f), std::log(0.98f)},
                           {std::log(0.05f), std::log(0.45f), std::log(0.5f), std::log(0.0001f)}};
  const ARPALanguageModel lm = ARPALanguageModel::parse("\\1-grams:\n-1 x\n-3 y\n-1 z\n\\2-grams:\n-0.5 x y\n");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &lm, 8, 1.0f, 0.0f, 3, 3), "x y");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, nullptr, 8, 1.0f, 0.0f, 3, 3), "x z");
}

TEST(CtcDecoding, WordBonusIsAddedOncePerScoredWord) {
  // "▁a" then "b" (one word "ab", 0.6) or "▁b" (two words, 0.4).
  const CtcVocabulary vocabulary{{0, "\u2581a"}, {1, "b"}, {2, "\u2581b"}};
  const CtcLogProbs frames{{std::log(0.99f), std::log(0.004f), std::log(0.004f), std::log(0.002f)},
                           {std::log(0.001f), std::log(0.6f), std::log(0.398f), std::log(0.001f)}};
  const ARPALanguageModel unknownWords;
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &unknownWords, 8, 0.0f, 0.0f, 3, 3), "ab");
  EXPECT_EQ(ctcBeamSearch(frames, vocabulary, &unknownWords, 8, 0.0f, 2.0f, 3, 3), "a b");
}

TEST(CtcDecoding, BeamEdges) {
  const CtcLogProbs frames{peakAt(0), peakAt(1)};
  EXPECT_EQ(ctcBeamSearch(frames, letters, nullptr, 0, 0, 0, 3, 3), "");
  EXPECT_EQ(ctcBeamSearch(frames, letters, nullptr, 2, 0, 0, 3, 0), "");  // only blanks: the empty prefix
  // a, blank, a is "aa"; with the blank outside the frames, id 2 is the
  // letter c, and a token repeated in adjacent frames cannot be doubled.
  const CtcLogProbs repeated{{-0.1f, -3.0f, -3.0f}, {-3.0f, -3.0f, -0.1f}, {-0.1f, -3.0f, -3.0f}};
  EXPECT_EQ(ctcBeamSearch(repeated, letters, nullptr, 8, 0, 0, 2, 3), "aa");
  EXPECT_EQ(ctcBeamSearch(repeated, letters, nullptr, 8, 0, 0, 7, 3), "aca");
  EXPECT_EQ(ctcBeamSearch({peakAt(0, 3), peakAt(0, 3)}, letters, nullptr, 8, 0, 0, 9, 3), "a");
}

}  // namespace
}  // namespace tessaro
