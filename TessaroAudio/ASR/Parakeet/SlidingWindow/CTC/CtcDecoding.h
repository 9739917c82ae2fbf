#pragma once
// Turning a CTC model's frames × vocabulary log-probabilities into text:
// greedy decoding (best entry per frame, repeats collapsed, blanks dropped)
// and a CTC prefix beam search that can weigh whole words with a bigram
// language model. Pieces that begin a word start with "▁" (U+2581).
//
// Log-probabilities come as a list of frames or as a multi-array of shape
// [batch, frames, vocabulary] of 16-, 32- or 64-bit floats (batch item 0 is
// decoded, any strides). Everything here is a pure function, safe to call
// from any thread.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPALanguageModel.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// Token id → piece text (the same type as CtcModels::Vocabulary).
using CtcVocabulary = std::map<std::int64_t, std::string>;
using CtcLogProbs = std::vector<std::vector<float>>;

// ln(e^a + e^b), exact when either is −∞.
float logAddExp(float a, float b);

// The pieces of the ids (ids missing from the vocabulary are skipped),
// joined, with every "▁" turned into a space and spaces and tabs trimmed at
// both ends.
std::string decodeCtcTokenIds(std::span<const std::int64_t> ids, const CtcVocabulary& vocabulary);

// Best id per frame (the first holding the maximum), repeats in adjacent
// frames collapsed, blanks dropped; an empty frame is skipped. A token
// repeated across a blank is kept twice.
std::string ctcGreedyDecode(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, std::int64_t blankId);
// Throws std::invalid_argument for a rank below 3, a type other than a
// float, or an array without a batch item.
std::string ctcGreedyDecode(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                            std::int64_t blankId);

// Prefix beam search keeping `beamWidth` prefixes, extending each by the
// `tokenCandidates` likeliest tokens of a frame. With a language model a
// word is scored when the next word begins and at the end:
// wordBonus + lmWeight × its score given the previous word. Throws
// std::invalid_argument for a negative width or candidate count, or a frame
// shorter than the first (and, for the array, as ctcGreedyDecode does).
std::string ctcBeamSearch(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, int beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, int tokenCandidates);
std::string ctcBeamSearch(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, int beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, int tokenCandidates);

// The frames of batch item 0 of a [batch, frames, vocabulary] array. Throws
// std::invalid_argument as ctcGreedyDecode does.
CtcLogProbs ctcLogProbsFromArray(const platform::ml::MultiArray& logProbs);

}  // namespace tessaro
