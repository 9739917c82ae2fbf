#pragma once
// Detects and removes the loops Whisper models fall into: the same sentence or
// clause emitted over and over, exactly or with small variations. Four levels,
// each with a detector and a collapser: exact sentences, near sentences, exact
// clauses (runs of words regardless of sentence ends) and near clauses.
//
// A loop is always at least three occurrences in a row; sentences of fewer
// than 4 words never count as repeats and texts of fewer than 15 words are
// never searched for clause loops. Near-copies that fill one place with a new
// word each are the items of a dictated list, not a loop (see ParallelList),
// and are left alone at both near levels. Pure functions over UTF-8 text,
// callable from any thread.

#include <string>
#include <string_view>

namespace tolvane::RepetitionGuard {

// True when any of the four detectors finds a loop (tried in the order below).
bool hasLoop(std::string_view text);

// The four collapsers, in the order below, each applied to the result of the
// one before. A text without loops comes back unchanged.
std::string collapsingLoops(std::string_view text);

// Three sentences in a row with one normal form of at least 4 words.
bool hasRepetitionLoop(std::string_view text);
// Three sentences in a row, each within ⌊min(length₁, length₂) / 4⌋ word edits
// of the next, all of at least 4 words, that are not the items of a list.
bool hasFuzzySentenceLoop(std::string_view text);
// Three equal chunks of L words in a row (L from 20 down to 5), on the grid of
// chunks aligned to the start of the text.
bool hasClauseLevelRepetition(std::string_view text);
// A run of near-copies of a clause at any start (see fuzzyRun).
bool hasFuzzyClauseLoop(std::string_view text);

// Keeps the first sentence of each run of three or more equal sentences. When
// a run is removed, the text is rebuilt from its sentences: punctuation-only
// sentences and white space after the last terminator go with it.
std::string collapsingRepetitionLoops(std::string_view text);
// The same over chains of similar sentences; a chain that is a list stays.
std::string collapsingFuzzySentenceLoops(std::string_view text);
// Removes all but the first period of the first exactly repeated clause (any
// start); the text is then rebuilt from its tokens joined by single spaces.
std::string collapsingClauseLevelLoops(std::string_view text);
// Removes the repeats of the first run of near-copies of a clause; the text is
// then rebuilt from its tokens joined by single spaces.
std::string collapsingFuzzyClauseLoops(std::string_view text);

}  // namespace tolvane::RepetitionGuard
