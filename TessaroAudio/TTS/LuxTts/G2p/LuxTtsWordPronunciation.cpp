// Words out of context: the rule for words the lexicon lacks, letter-by-letter
// spelling and camel-case parts.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsCharacterCase.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsPhoneSets.h"

namespace tessaro {
namespace {

namespace Phones = LuxTtsPhoneSets;

// U+2019 takes three bytes in UTF-8, hence the length 3. The search resumes at the one-byte
// apostrophe just written, which can never match again.
std::string withApostrophes(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find("\u2019"); at != std::string::npos; at = out.find("\u2019", at)) {
    out.replace(at, 3, "'");
  }
  return out;
}

// The plural or possessive ending after a pronunciation: "ɪz" after a
// sibilant, "s" after another voiceless phone, "z" otherwise.
std::string suffixS(std::string_view pronunciation) {
  // An empty pronunciation stays empty rather than becoming a bare ending.
  if (pronunciation.empty()) return {};
  const std::string_view last = Phones::lastCharacter(pronunciation);
  // "s" and "ʃ" are in both sets, so the sibilant test must come first: a final "s" gives "ɪz", a
  // final "t" gives "s", and a vowel gives "z".
  if (Phones::isSibilant(last)) return std::string(pronunciation) + "\u026Az";
  if (Phones::isVoiceless(last)) return std::string(pronunciation) + "s";
  return std::string(pronunciation) + "z";
}

// The letter's name with `mark` as its only stress, before its first vowel
// phone (in front when it has none).
std::string letterNameWithStress(std::string_view name, std::string_view mark) {
  // Both stress marks take two bytes in UTF-8, so skipping primaryStress.size() bytes skips either
  // mark.
  std::string bare;
  bare.reserve(name.size() + mark.size());
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t primary = name.find(Phones::primaryStress, at);
    const std::size_t secondary = name.find(Phones::secondaryStress, at);
    const std::size_t next = std::min(primary, secondary);
    if (next == std::string_view::npos) {
      bare.append(name.substr(at));
      break;
    }
    bare.append(name.substr(at, next - at));
    at = next + Phones::primaryStress.size();
  }
  // The mark goes before the first vowel phone. An empty name has no vowel, so a letter missing
  // from letters_ still yields the bare mark.
  std::size_t offset = 0;
  for (const auto character : UnicodeText::characters(bare)) {
    if (Phones::isVowel(character)) return bare.insert(offset, mark);
    offset += character.size();
  }
  return std::string(mark) + bare;
}

}  // namespace

// letters_ is keyed by the lower-case letter; an unknown letter gives an empty view.
std::string_view LuxTtsG2p::letterName(std::string_view letter) const {
  const auto found = letters_.find(std::string(letter));
  return found == letters_.end() ? std::string_view() : std::string_view(found->second);
}

// True for two or more characters, all letters and all upper-case, unless allcapsWords_ lists the
// word's lower-case form.
bool LuxTtsG2p::spellsAsLetters(std::string_view word) const {
  if (!LuxTtsCharacterCase::hasSeveralCharacters(word) || !LuxTtsCharacterCase::isAllLetters(word)) return false;
  if (UnicodeText::uppercased(word) != word) return false;
  return !allcapsWords_.count(UnicodeText::lowercased(word));
}

std::string LuxTtsG2p::spellLetters(std::string_view word) const {
  std::vector<std::string_view> letters;
  // The text is lower-cased to match the keys of letters_, and characters that are not letters are
  // dropped.
  const std::string lower = UnicodeText::lowercased(word);
  for (const auto character : UnicodeText::characters(lower)) {
    if (LuxTtsCharacterCase::isLetter(character)) letters.push_back(character);
  }
  std::string spelled;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Only the last letter takes primary stress: for "ABC" the first two names take "ˌ" and the
    // last takes "ˈ".
    const std::string_view mark = i + 1 == letters.size() ? Phones::primaryStress : Phones::secondaryStress;
    spelled += letterNameWithStress(letterName(letters[i]), mark);
  }
  return spelled;
}

std::string LuxTtsG2p::oovPron(std::string_view word) const {
  // Attempts run in order: a possessive ending, a plural "s", all-caps spelling, camel-case parts,
  // and finally spelling. The ending tests use the lower-cased form with apostrophes; the later
  // tests use the word as given.
  const std::string w = withApostrophes(UnicodeText::lowercased(word));
  for (std::string_view suffix : {"'s", "s'"}) {
    if (!w.ends_with(suffix)) continue;
    // Both endings are two bytes; "dogs'" looks up "dog", and a failed lookup falls through to the
    // next test.
    if (const Row* row = lookup(std::string_view(w).substr(0, w.size() - 2))) return suffixS(row->mid);
  }
  if (w.ends_with("s")) {
    if (const Row* row = lookup(std::string_view(w).substr(0, w.size() - 1))) return suffixS(row->mid);
  }
  // Unlike spellsAsLetters, this spells every all-caps word, even one that allcapsWords_ lists. A
  // word with no letters spells to an empty text.
  if (LuxTtsCharacterCase::hasSeveralCharacters(word) && UnicodeText::uppercased(word) == word &&
      word.find('\'') == std::string_view::npos) {
    return spellLetters(word);
  }
  const auto parts = camelParts(word);
  // A word that does not split, such as "Hello", is spelled.
  if (parts.size() < 2) return spellLetters(word);
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += ' ';
    // A one-letter part takes its letter name with primary stress. A longer part the lexicon lacks
    // recurses, but such a part splits no further, so the recursion goes one level deep.
    if (!LuxTtsCharacterCase::hasSeveralCharacters(part) && LuxTtsCharacterCase::isLetter(part)) {
      joined += letterNameWithStress(letterName(UnicodeText::lowercased(part)), Phones::primaryStress);
    } else if (const Row* row = lookup(part)) {
      joined += row->mid;
    } else {
      joined += oovPron(part);
    }
  }
  return joined;
}

std::vector<std::string> LuxTtsG2p::camelParts(std::string_view word) {
  using LuxTtsCharacterCase::isLowercase;
  using LuxTtsCharacterCase::isUppercase;
  const auto characters = UnicodeText::characters(word);
  // Lower-case letters and apostrophes extend the current part.
  const auto continuesPart = [&](std::size_t i) {
    return i < characters.size() && (isLowercase(characters[i]) || characters[i] == "'");
  };
  std::vector<std::string> parts;
  std::string current;
  const auto emit = [&](std::string part) {
    if (!part.empty()) parts.push_back(std::move(part));
  };
  std::size_t i = 0;
  while (i < characters.size()) {
    if (isUppercase(characters[i])) {
      std::size_t end = i;
      while (end < characters.size() && isUppercase(characters[end])) ++end;
      // The run's last capital starts the next part: "HTMLParser" emits "HTML" and carries "P"
      // into "Parser". A single capital emits an empty run, which is discarded.
      if (continuesPart(end)) {
        std::string run;
        for (std::size_t k = i; k + 1 < end; ++k) run += characters[k];
        emit(std::move(run));
        current = std::string(characters[end - 1]);
      } else {
        std::string run;
        for (std::size_t k = i; k < end; ++k) run += characters[k];
        emit(std::move(run));
        current.clear();
      }
      i = end;
      continue;
    }
    // Any other character (lower-case, digit, symbol) begins a part and takes the lower-case run
    // after it, so "xRay" gives "x" and "Ray".
    current += characters[i++];
    while (continuesPart(i)) current += characters[i++];
    emit(std::move(current));
    current.clear();
  }
  return parts;
}

}  // namespace tessaro
