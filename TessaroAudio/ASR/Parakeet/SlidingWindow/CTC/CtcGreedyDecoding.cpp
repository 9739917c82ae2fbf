/*
 * Greedy CTC decoding, plus helpers the beam search shares: logAddExp, turning token ids into
 * text, and copying a [batch, frames, vocabulary] array into float rows. Each frame's best id is
 * picked, then collapsed drops blanks and merges adjacent repeats. decodeCtcTokenIds then joins
 * the pieces, turns each word marker into a space and trims the ends. The array overload first
 * copies batch item 0 through ctcLogProbsFromArray, then follows the same path.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/CtcDecoding.h"

#include "TessaroAudio/Shared/ArrayElementReader.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tessaro {

namespace ml = platform::ml;

namespace {

constexpr std::string_view kWordMarker = "\u2581";

// Adjacent repeats merged, blanks dropped; the previous id is updated by
// blanks too, so a token repeated across a blank is emitted twice.
std::vector<std::int64_t> collapsed(const std::vector<std::int64_t>& bestIds, std::int64_t blankId) {
  std::vector<std::int64_t> ids;
  // Starting at -1 lets a non-blank first id through; e.g. best ids 5,5,0,5 with blank 0 give 5,5.
  std::int64_t previous = -1;
  for (std::int64_t id : bestIds) {
    if (id != blankId && id != previous) ids.push_back(id);
    previous = id;
  }
  return ids;
}

}  // namespace

float logAddExp(float a, float b) {
  constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
  if (a == minusInfinity) return b;
  if (b == minusInfinity) return a;
  // Subtracting the larger keeps both exponentials at most 1, so none overflows; e.g. 1000 and 999
  // give 1000 + ln(1 + e^-1).
  const float m = std::max(a, b);
  return m + std::log(std::exp(a - m) + std::exp(b - m));
}

std::string decodeCtcTokenIds(std::span<const std::int64_t> ids, const CtcVocabulary& vocabulary) {
  std::string joined;
  for (std::int64_t id : ids)
    if (const auto piece = vocabulary.find(id); piece != vocabulary.end()) joined += piece->second;
  std::string text;
  text.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size();) {
    // compare clips the range at the end of the string, so a partial marker in the last bytes
    // never matches.
    if (joined.compare(i, kWordMarker.size(), kWordMarker) == 0) {
      text += ' ';
      i += kWordMarker.size();
    } else {
      text += joined[i++];
    }
  }
  const auto first = text.find_first_not_of(" \t");
  // Text that is empty or only spaces and tabs gives an empty string.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ctcGreedyDecode(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, std::int64_t blankId) {
  std::vector<std::int64_t> best;
  best.reserve(logProbs.size());
  for (const auto& frame : logProbs) {
    if (frame.empty()) continue;
    std::size_t index = 0;
    // Only a strictly greater value moves index, so ties keep the lowest id.
    for (std::size_t v = 1; v < frame.size(); ++v)
      if (frame[v] > frame[index]) index = v;
    best.push_back(static_cast<std::int64_t>(index));
  }
  return decodeCtcTokenIds(collapsed(best, blankId), vocabulary);
}

std::string ctcGreedyDecode(const ml::MultiArray& logProbs, const CtcVocabulary& vocabulary, std::int64_t blankId) {
  const CtcLogProbs frames = ctcLogProbsFromArray(logProbs);
  std::vector<std::int64_t> best;
  best.reserve(frames.size());
  for (const auto& frame : frames) {
    // A frame that is empty, or holds only −∞ or NaN, yields id 0.
    float value = -std::numeric_limits<float>::infinity();
    std::size_t index = 0;
    for (std::size_t v = 0; v < frame.size(); ++v)
      if (frame[v] > value) {
        value = frame[v];
        index = v;
      }
    best.push_back(static_cast<std::int64_t>(index));
  }
  return decodeCtcTokenIds(collapsed(best, blankId), vocabulary);
}

CtcLogProbs ctcLogProbsFromArray(const ml::MultiArray& logProbs) {
  const auto& shape = logProbs.shape();
  if (shape.size() < 3)
    throw std::invalid_argument("CTC log-probabilities need a shape of [batch, frames, vocabulary], got " +
                                logProbs.shapeDescription());
  const ml::DataType type = logProbs.dataType();
  if (type != ml::DataType::float16 && type != ml::DataType::float32 && type != ml::DataType::float64)
    throw std::invalid_argument("CTC log-probabilities must be floats, got " +
                                std::string(ml::dataTypeName(type)));
  const std::int64_t frames = shape[1], width = shape[2];
  // Zero width gives that many empty frames, checked before the element count.
  if (frames == 0 || width == 0) return CtcLogProbs(static_cast<std::size_t>(frames));
  // Frames and width are nonzero here, so no elements means a batch size of 0.
  if (logProbs.count() == 0)
    throw std::invalid_argument("CTC log-probabilities of shape " + logProbs.shapeDescription() +
                                " hold no batch item");
  const auto& strides = logProbs.strides();
  const ArrayElementReader reader(logProbs);
  CtcLogProbs rows(static_cast<std::size_t>(frames), std::vector<float>(static_cast<std::size_t>(width)));
  for (std::int64_t t = 0; t < frames; ++t)
    for (std::int64_t v = 0; v < width; ++v)
      rows[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] = reader.at(t * strides[1] + v * strides[2]);
  return rows;
}

}  // namespace tessaro
