// The rescorer value, its word segmentation, its stopwords and the two entries.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"

namespace tessaro {

// Stores every collaborator. With a null tokenizer, evaluateCTCMatch reports the term's score
// without comparing.
VocabularyRescorer::VocabularyRescorer(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                                       std::shared_ptr<const CtcTokenizer> ctcTokenizer, Config config,
                                       bool debugMode, bool useBKTree, std::optional<BKTree> bkTree,
                                       std::int64_t bkTreeMaxDistance)
    : spotter_(std::move(spotter)),
      vocabulary_(std::move(vocabulary)),
      ctcTokenizer_(std::move(ctcTokenizer)),
      config_(config),
      debugMode_(debugMode),
      useBKTree_(useBKTree),
      bkTree_(std::move(bkTree)),
      bkTreeMaxDistance_(bkTreeMaxDistance) {}

// Builds a rescorer with a spotter over empty models and the default blank id, no tokenizer, the
// default config and debugging off.
VocabularyRescorer::VocabularyRescorer(CustomVocabularyContext vocabulary, bool useBKTree, std::optional<BKTree> bkTree,
                                       std::int64_t bkTreeMaxDistance)
    : VocabularyRescorer(CtcKeywordSpotter(CtcModels{}, ContextBiasingConstants::defaultBlankId), std::move(vocabulary),
                         nullptr, Config::defaultConfig(), false, useBKTree, std::move(bkTree), bkTreeMaxDistance) {}

VocabularyRescorer VocabularyRescorer::create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                                              Config config,
                                              const std::optional<std::filesystem::path>& ctcModelDirectory,
                                              const platform::Folders& folders) {
  // The tokenizer is loaded from the given model directory when there is one, otherwise from the
  // platform folders.
  auto tokenizer = ctcModelDirectory ? CtcTokenizer::load(*ctcModelDirectory) : CtcTokenizer::load(folders);
  return VocabularyRescorer(std::move(spotter), std::move(vocabulary), std::move(tokenizer), config);
}

// A function-local static, so one logger is built on first use and shared.
const AppLogger& VocabularyRescorer::logger() {
  static const AppLogger instance("VocabularyRescorer");
  return instance;
}

// Debug lines are discarded outside debug mode. Callers that build costly strings, like
// logPassHeader, check debugMode_ before building them.
void VocabularyRescorer::debug(const std::string& line) const {
  if (debugMode_) logger().debug(line);
}

// Lowercase words compared against normalized words. A single-word candidate that is one of these
// is never replaced, and a rescue span made only of them is skipped.
const std::unordered_set<std::string>& VocabularyRescorer::stopwords() {
  static const std::unordered_set<std::string> words{
      "a", "an", "the", "some", "any", "no", "every", "each", "all", "and", "or", "but", "so", "if", "then", "than",
      "as", "in", "on", "at", "to", "for", "of", "with", "by", "from", "up", "down", "out", "about", "into", "over",
      "after", "before", "between", "under", "is", "are", "was", "were", "be", "been", "being", "am", "have", "has",
      "had", "do", "does", "did", "will", "would", "can", "could",
      // Common verbs.
      "go", "goes", "went", "come", "comes", "came", "get", "got", "take", "took", "make", "made", "say", "said",
      "see", "saw", "know", "knew", "think", "thought",
      "i", "you", "he", "she", "it", "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "its",
      "our", "their", "this", "that", "these", "those", "who", "what", "which", "where", "when", "how", "why",
      // Fillers and common adjectives.
      "just", "also", "only", "even", "still", "now", "here", "there", "very", "well", "back", "way", "own", "new",
      "old", "good", "great", "first", "last"};
  return words;
}

// Inside a span, a word from this set raises the similarity threshold instead of skipping the
// span.
const std::unordered_set<std::string>& VocabularyRescorer::multiWordStopwords() {
  // Function words only: a verb or an adjective inside a phrase may be part of a term.
  static const std::unordered_set<std::string> words{
      "a", "an", "the", "some", "any", "no", "every", "each", "all", "and", "or", "but", "so", "if", "then", "than",
      "as", "in", "on", "at", "to", "for", "of", "with", "by", "from", "up", "down", "out", "about", "into", "over",
      "after", "before", "between", "under", "is", "are", "was", "were", "be", "been", "being", "am", "have", "has",
      "had", "do", "does", "did", "will", "would", "can", "could",
      "i", "you", "he", "she", "it", "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "its",
      "our", "their", "this", "that", "these", "those", "who", "what", "which", "where", "when", "how", "why"};
  return words;
}

namespace {

// Blank, padding and empty tokens carry no text and are skipped when words are built.
bool carriesNoText(const std::string& token) { return token.empty() || token == "<blank>" || token == "<pad>"; }

// Empty text, or text of spaces and tabs only, gives an empty view.
std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Joins token pieces into words, each with the start time of its first token and the end time of
// its last. It also keeps a half-open range of token indices, which is dropped when a skipped
// token fell inside the word. Say token 0 starts a word, token 1 is a blank and token 2 continues
// it: the word has no range. With no blank between them, tokens 0 and 1 give the range [0, 2).
// Words left empty after trimming are dropped.
std::vector<VocabularyRescorer::WordTiming> VocabularyRescorer::buildWordTimings(
    const std::vector<TokenTiming>& tokenTimings) {
  std::vector<WordTiming> words;
  std::string current;
  double start = 0, end = 0;
  std::int64_t firstIndex = 0, lastIndex = 0;
  bool rangeValid = true;
  bool skippedSinceLastKept = false;
  auto close = [&] {
    const std::string_view trimmed = trimmedSpacesAndTabs(current);
    if (trimmed.empty()) return;
    std::optional<IndexRange> range;
    if (rangeValid) range = IndexRange{firstIndex, lastIndex + 1};
    words.push_back({std::string(trimmed), start, end, range});
  };
  for (std::size_t i = 0; i < tokenTimings.size(); ++i) {
    const TokenTiming& token = tokenTimings[i];
    const auto index = static_cast<std::int64_t>(i);
    if (carriesNoText(token.token)) {
      skippedSinceLastKept = true;
      continue;
    }
    // A non-boundary token with no word open starts a new word, just as a boundary token does.
    if (!isWordBoundary(token.token) && !current.empty()) {
      current += token.token;
      end = token.endTime;
      lastIndex = index;
      if (skippedSinceLastKept) rangeValid = false;
    } else {
      close();
      current = stripWordBoundaryPrefix(token.token);
      start = token.startTime;
      end = token.endTime;
      firstIndex = lastIndex = index;
      rangeValid = true;
    }
    skippedSinceLastKept = false;
  }
  // The last open word is closed after the loop, since no later boundary token would close it.
  close();
  return words;
}

// Builds words from the token timings and runs one pass that collects no evidence.
VocabularyRescorer::RescoreOutput VocabularyRescorer::ctcTokenRescore(std::string_view transcript,
                                                                      const std::vector<TokenTiming>& tokenTimings,
                                                                      const LogProbs& logProbs, double frameDuration,
                                                                      float cbw, double marginSeconds,
                                                                      float minSimilarity) const {
  return runPass(transcript, buildWordTimings(tokenTimings), logProbs, frameDuration, cbw, marginSeconds,
                 minSimilarity, nullptr);
}

// Runs the same pass with a collector. It returns the transcript as given, its words and the
// gathered candidates, and discards the pass's own rescored output.
VocabularyRescorer::CandidateEvidenceOutput VocabularyRescorer::ctcTokenEvaluateCandidates(
    std::string_view transcript, const std::vector<TokenTiming>& tokenTimings, const LogProbs& logProbs,
    double frameDuration, float cbw, double marginSeconds, float minSimilarity) const {
  const std::vector<WordTiming> words = buildWordTimings(tokenTimings);
  CandidateEvidenceCollector collector;
  collector.baseText = std::string(transcript);
  for (const auto& word : words) collector.baseWords.push_back(word.word);
  // Each word's UTF-8 range in the transcript is computed before the pass runs.
  collector.baseWordUTF8Ranges = alignBaseWordsToUTF8Ranges(transcript, collector.baseWords);
  runPass(transcript, words, logProbs, frameDuration, cbw, marginSeconds, minSimilarity, &collector);
  return {std::string(transcript), std::move(collector.baseWords), std::move(collector.candidates)};
}

VocabularyRescorer::RescoreOutput VocabularyRescorer::runPass(std::string_view transcript,
                                                              const std::vector<WordTiming>& words,
                                                              const LogProbs& logProbs, double frameDuration, float cbw,
                                                              double marginSeconds, float minSimilarity,
                                                              CandidateEvidenceCollector* candidateEvidence) const {
  // No words or no frames give the transcript back unchanged.
  if (words.empty() || logProbs.empty()) return {std::string(transcript), {}, false};
  const PassContext context{words, logProbs, frameDuration, cbw, marginSeconds, minSimilarity, candidateEvidence};
  // The BK-tree setting picks the word-centric pass, and otherwise the term-centric pass runs.
  return useBKTree_ ? rescoreWithConstrainedCTCWordCentric(transcript, context)
                    : rescoreWithConstrainedCTCTermCentric(transcript, context);
}

}  // namespace tessaro
