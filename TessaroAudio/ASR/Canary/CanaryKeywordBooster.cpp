/*
 * Runs the CTC keyword spotter over the audio and rewrites a finished transcript with the terms it
 * found. load() builds the spotter and the tokenizer. boost() first fills in CTC token ids through
 * tokenized(), then hands the spotter's detections to apply(), which does all the text work and
 * keeps no state. apply() keeps the best detection of each lower-cased term and orders the terms
 * longest first. For each term not already in the current words, it either replaces the most
 * similar run of words or, when allowed, inserts the term at the word position matching its start
 * time; later terms see the words as earlier terms left them.
 */
#include "TessaroAudio/ASR/Canary/CanaryKeywordBooster.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace tessaro {

namespace {

// Samples per second of the audio given to boost(), so that a sample count becomes a duration in
// the same unit as the detections' start times.
constexpr double sampleRate = 16000.0;
// Audio shorter than this still gives a positive duration to divide by.
constexpr double minimumDuration = 0.001;

// The best detection of one term.
struct Entry {
  CustomVocabularyTerm term;
  // The highest score among the term's kept detections.
  float score;
  // Start time of that highest-scoring detection.
  double startTime;
  // Words of the term's text split at spaces; terms with more words are applied first.
  std::size_t wordCount;
};

// Pieces between U+0020 characters, empty ones dropped; tabs and line
// breaks stay inside the pieces.
std::vector<std::string> splitAtSpaces(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // start runs up to size() inclusive, and a missing space (npos) is clamped to size(). Example:
  // "a  b" gives "a" from [0,1), then an empty piece between the two spaces that is dropped, then
  // "b" from [3,4), after which start becomes 5 and the loop ends.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Joins the words in [first, last) with one space between each pair; an empty range gives an empty
// string.
std::string joined(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last) {
  std::string text;
  for (auto word = first; word != last; ++word) {
    if (word != first) text += ' ';
    text += *word;
  }
  return text;
}

std::string joined(const std::vector<std::string>& words) { return joined(words.begin(), words.end()); }

}  // namespace

CanaryKeywordBooster::CanaryKeywordBooster(CtcKeywordSpotter spotter, std::shared_ptr<const CtcTokenizer> tokenizer,
                                           float minScore, float minSimilarity, float maxSimilarity,
                                           bool insertOnMiss, float insertScoreFloor)
    : spotter_(std::move(spotter)),
      tokenizer_(std::move(tokenizer)),
      minScore_(minScore),
      minSimilarity_(minSimilarity),
      maxSimilarity_(maxSimilarity),
      insertOnMiss_(insertOnMiss),
      insertScoreFloor_(insertScoreFloor) {}

// maxSimilarity is fixed at loadedMaxSimilarity here; the other thresholds come from the caller.
CanaryKeywordBooster CanaryKeywordBooster::load(float minScore, float minSimilarity, bool insertOnMiss,
                                                float insertScoreFloor, const platform::CancellationToken& cancellation) {
  CtcModels models = CtcModels::downloadAndLoad(std::nullopt, CtcModelVariant::ctc110m, cancellation);
  auto tokenizer = CtcTokenizer::load();
  return CanaryKeywordBooster(CtcKeywordSpotter(std::move(models), ctcBlankId), std::move(tokenizer), minScore,
                              minSimilarity, loadedMaxSimilarity, insertOnMiss, insertScoreFloor);
}

// Terms that already carry non-empty CTC ids are copied as they are. The rest are rebuilt with the
// same text, weight, aliases and token ids, plus the tokenizer's encoding of the text. The
// vocabulary's thresholds carry over unchanged.
CustomVocabularyContext CanaryKeywordBooster::tokenized(const CustomVocabularyContext& vocabulary) const {
  std::vector<CustomVocabularyTerm> terms;
  terms.reserve(vocabulary.terms().size());
  for (const auto& term : vocabulary.terms()) {
    if (term.ctcTokenIds() && !term.ctcTokenIds()->empty())
      terms.push_back(term);
    else
      terms.emplace_back(term.text(), term.weight(), term.aliases(), term.tokenIds(), tokenizer_->encode(term.text()));
  }
  return CustomVocabularyContext(std::move(terms), vocabulary.alpha(), vocabulary.minCtcScore(),
                                 vocabulary.minSimilarity(), vocabulary.minCombinedConfidence(),
                                 vocabulary.minTermLength());
}

CanaryKeywordBooster::Result CanaryKeywordBooster::boost(std::string_view transcript,
                                                         std::span<const float> audioSamples,
                                                         const CustomVocabularyContext& vocabulary) const {
  // minScore_ is given to the spotter and also checked again in apply().
  const auto spotted = spotter_.spotKeywordsWithLogProbs(audioSamples, tokenized(vocabulary), minScore_);
  return apply(transcript, audioSamples.size(), spotted.detections);
}

CanaryKeywordBooster::Result CanaryKeywordBooster::apply(
    std::string_view transcript, std::size_t sampleCount,
    const std::vector<CtcKeywordSpotter::KeywordDetection>& detections) const {
  // The spotter relaxes its threshold for long terms, so weaker detections
  // than minScore can arrive; entries stay in the order of first detection.
  std::vector<Entry> entries;
  std::map<std::string, std::size_t, std::less<>> entryOfTerm;
  for (const auto& detection : detections) {
    // Written as a negated >= so that a NaN score is dropped as well.
    if (!(detection.score >= minScore_)) continue;
    // Terms are keyed by their lower-cased text, so case variants share one entry. The index
    // stored is the position a new entry is about to be pushed to.
    const auto [known, added] = entryOfTerm.try_emplace(detection.term.textLowercased(), entries.size());
    Entry entry{detection.term, detection.score, detection.startTime, splitAtSpaces(detection.term.text()).size()};
    // A later, stronger detection replaces the whole entry, start time included; an equal score
    // keeps the earlier one.
    if (added)
      entries.push_back(std::move(entry));
    else if (detection.score > entries[known->second].score)
      entries[known->second] = std::move(entry);
  }

  Result result;
  // detected is filled before entries are re-sorted, so stable_sort leaves terms that are equal
  // under NFC in first-detection order.
  for (const auto& entry : entries) result.detected.push_back(entry.term.text());
  std::stable_sort(result.detected.begin(), result.detected.end(), [](const std::string& a, const std::string& b) {
    // UTF-8 byte order is code point order.
    return UnicodeText::nfc(a) < UnicodeText::nfc(b);
  });
  // With nothing kept, the transcript comes back byte for byte, without the split and join that
  // would collapse repeated spaces.
  if (entries.empty()) {
    result.text = std::string(transcript);
    return result;
  }

  // Longer terms claim their words before shorter terms that may lie inside them. Because the sort
  // is stable, equal word counts and scores keep first-detection order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.wordCount != b.wordCount) return a.wordCount > b.wordCount;
    return a.score > b.score;
  });

  std::vector<std::string> words = splitAtSpaces(transcript);
  // Example: 32000 samples give 2.0 s. Zero samples give 0.001 s, so the division below always has
  // a positive divisor.
  const double duration = std::max(static_cast<double>(sampleCount) / sampleRate, minimumDuration);
  for (const auto& entry : entries) {
    const std::string& wanted = entry.term.textLowercased();
    // A term already present anywhere in the lower-cased text, even inside a longer word, is
    // skipped. The text is rejoined for each term because earlier terms may have changed the
    // words.
    if (UnicodeText::lowercased(joined(words)).find(wanted) != std::string::npos) continue;

    const std::vector<std::string> termWords = splitAtSpaces(entry.term.text());
    // The window is at least one word wide, even for a term with no words.
    const std::size_t span = std::max<std::size_t>(termWords.size(), 1);
    float best = 0.0f;
    std::optional<std::size_t> bestStart;
    // The size test keeps words.size() - span from wrapping when the transcript has fewer words
    // than the term. Since best starts at 0, only a positive similarity picks a window, and the
    // earliest of equally similar windows wins.
    for (std::size_t start = 0; words.size() >= span && start <= words.size() - span; ++start) {
      const auto first = words.begin() + static_cast<std::ptrdiff_t>(start);
      // Each run of span words is joined, lower-cased and stripped of punctuation by normalize()
      // before it is compared with the term's lower-cased text.
      const float similarity =
          VocabularyRescorer::stringSimilarity(normalize(joined(first, first + static_cast<std::ptrdiff_t>(span))), wanted);
      if (similarity > best) {
        best = similarity;
        bestStart = start;
      }
    }

    // Replacement needs a similarity in [minSimilarity, maxSimilarity). For example, with 0.7 and
    // 0.97, a best of 0.8 replaces the run, while 0.5 moves on to the insertion test below.
    if (bestStart && best >= minSimilarity_ && best < maxSimilarity_) {
      const auto first = words.begin() + static_cast<std::ptrdiff_t>(*bestStart);
      // erase returns the position just after the removed run, which is where the term's words go
      // in. The word count changes when the term and the run differ in length.
      words.insert(words.erase(first, first + static_cast<std::ptrdiff_t>(span)), termWords.begin(), termWords.end());
      result.applied.push_back(entry.term.text());
    } else if (insertOnMiss_ && entry.score >= insertScoreFloor_ && !words.empty()) {
      const double fraction = std::clamp(entry.startTime / duration, 0.0, 1.0);
      // Rounds the fraction of the audio to the nearest word boundary. Example: a start of 1.0 s
      // in 2.0 s with 5 words gives floor(0.5*5+0.5) = 3, before the fourth word. A NaN fraction
      // (clamp passes NaN through) puts the term first.
      const auto position = static_cast<std::size_t>(
          std::floor((std::isnan(fraction) ? 0.0 : fraction) * static_cast<double>(words.size()) + 0.5));
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(position), termWords.begin(), termWords.end());
      result.applied.push_back(entry.term.text());
    }
  }
  // Once any detection was kept, the text is rebuilt with single spaces, even when no term was
  // applied.
  result.text = joined(words);
  return result;
}

// Lower-cases first, then drops each character from UnicodeText::characters whose first code point
// ICU classes as punctuation, keeping every other character whole.
std::string CanaryKeywordBooster::normalize(std::string_view text) {
  const std::string lower = UnicodeText::lowercased(text);
  std::string kept;
  for (const std::string_view character : UnicodeText::characters(lower))
    if (!u_ispunct(static_cast<UChar32>(UnicodeText::firstCodePoint(character)))) kept += character;
  return kept;
}

}  // namespace tessaro
