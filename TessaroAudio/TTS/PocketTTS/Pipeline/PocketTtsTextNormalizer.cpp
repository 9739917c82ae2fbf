/*
 * Prepares a chunk of text for synthesis. Whitespace is trimmed and collapsed, and quotes are
 * straightened for the language. A chunk that starts a sentence also loses trailing commas,
 * semicolons and colons, and gains a capital first letter and a closing period. If it has fewer
 * than five words, it gets eight leading spaces and three frames after end of speech.
 * estimateMaxFrames turns a word count into a frame budget.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsText.h"

namespace tessaro {
namespace {

namespace text = PocketTtsText;

// Eight leading spaces give a very short text enough room for the model to start speaking.
constexpr std::string_view shortTextPadding = "        ";

}  // namespace

PocketTtsSynthesizer::NormalizedText PocketTtsSynthesizer::normalizeText(std::string_view input, bool isMidSentence,
                                                                         PocketTtsLanguage language) {
  std::string result = text::collapseWhitespace(text::straightenQuotes(text::trimAllWhitespace(input), language));
  NormalizedText normalized;
  if (!isMidSentence) {
    while (!result.empty() && (result.back() == ',' || result.back() == ';' || result.back() == ':')) result.pop_back();
    result = text::trimSpaces(result);
    auto characters = text::characters(result);
    if (!characters.empty() && text::isLetter(characters.front())) {
      // The first character may take several bytes, so its own byte length is cut from the front,
      // not one byte.
      result = text::uppercased(characters.front()) + result.substr(characters.front().size());
    }
    if (!characters.empty()) {
      const std::string& last = characters.back();
      if (last != "." && last != "!" && last != "?") result += '.';
    }
    // Words are counted after the period is added: "hi there" becomes "Hi there.", which is two
    // words, so it is padded.
    if (text::splitAtSpaces(result).size() < std::size_t(PocketTtsConstants::shortTextWordThreshold)) {
      result = std::string(shortTextPadding) + result;
      normalized.framesAfterEos = PocketTtsConstants::shortTextPadFrames;
    }
  }
  normalized.text = std::move(result);
  return normalized;
}

int PocketTtsSynthesizer::estimateMaxFrames(std::string_view input) {
  const auto words = double(text::splitAtSpaces(input).size());
  // The rate is 12.5 frames a second with two words of slack. For 10 words, (10 + 2) × 12.5 = 150
  // frames; fractions are truncated.
  return int((words + 2.0) * 12.5);
}

}  // namespace tessaro
