// One clause in context: units (phrases matched left to right), grammatical
// context and pauses (left to right), then each unit's form (right to left,
// knowing what follows it).

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsCharacterCase.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsPhoneSets.h"

#include <algorithm>

namespace tessaro {

namespace Phones = LuxTtsPhoneSets;

// A unit covers items[start, start + length); phrase points into phrases_ only for phrase units,
// and homographKey and pause are filled in by the second pass of phonemizeClause.
struct LuxTtsG2p::Unit {
  enum class Kind { phrase, word, hyph, literal };
  Kind kind = Kind::word;
  const PhraseEntry* phrase = nullptr;
  std::size_t start = 0;
  std::size_t length = 1;
  std::optional<std::string> homographKey;
  bool pause = false;
};

// The remaining reach of each pending context, in words.
struct LuxTtsG2p::Counters {
  int verb = 0;
  int verbWithS = 0;
  int noun = 0;
  int past = 0;
};

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// U+2019 is three bytes in UTF-8, so each occurrence is replaced by one ASCII apostrophe; "don’t"
// then matches the "n't" suffix in countWord.
std::string lowerWithApostrophes(std::string_view word) {
  std::string out = UnicodeText::lowercased(word);
  for (std::size_t at = out.find("\u2019"); at != std::string::npos; at = out.find("\u2019", at)) {
    out.replace(at, 3, "'");
  }
  return out;
}

// An absent next phone (the clause end) counts as neither vowel nor rhotic.
bool isVowelPhone(const std::optional<std::string>& phone) { return phone && Phones::isVowel(*phone); }
bool isRhotic(const std::optional<std::string>& phone) { return phone && *phone == Phones::rhotic; }

// Rows store an empty view for a missing form, which falls back to the mid form.
std::string orMid(std::string_view form, std::string_view mid) { return std::string(form.empty() ? mid : form); }

std::string withoutLastCharacter(std::string_view text) {
  // The length cut is that of the last character as LuxTtsPhoneSets measures it, which may be more
  // than one byte.
  return std::string(text.substr(0, text.size() - Phones::lastCharacter(text).size()));
}

// The reduced form of a function word; before a vowel it keeps the linking
// "ɹ" or the flap of its vowel form ("there" → ðəɹ, "at" → əɾ).
std::string reducedForm(const LuxTtsG2p::Row& row, const std::optional<std::string>& nextFirstPhone) {
  // The linking forms apply only before a vowel and when the row has both a vowel form and a mid
  // form. The first keeps the rhotic when the vowel form is the mid form plus the rhotic. The
  // second swaps the reduced form's last character for the flap when the vowel form ends the same
  // way, and the reduced form must end in the mid form's last character either way.
  if (!row.vowel.empty() && isVowelPhone(nextFirstPhone) && !row.mid.empty()) {
    const std::string_view last = Phones::lastCharacter(row.mid);
    const std::string midWithoutLast = withoutLastCharacter(row.mid);
    if (row.vowel == std::string(row.mid) + std::string(Phones::rhotic) && endsWith(row.unstr, last)) {
      return std::string(row.unstr) + std::string(Phones::rhotic);
    }
    if (row.vowel == midWithoutLast + std::string(Phones::flap) && endsWith(row.unstr, last)) {
      return withoutLastCharacter(row.unstr) + std::string(Phones::flap);
    }
  }
  return std::string(row.unstr);
}

// The forms chosen by what follows, once the end-of-clause and reduced forms
// are ruled out.
std::string contextForm(const LuxTtsG2p::Row& row, bool nextIsBreak, const std::optional<std::string>& nextFirstPhone,
                        bool atStart) {
  // Priority runs as follows: before a break the pause form (or mid), then the rhotic variant
  // before a rhotic, the vowel form before a vowel, the clause-start form, and otherwise mid.
  if (nextIsBreak) return orMid(row.pause, row.mid);
  if (isRhotic(nextFirstPhone) && !row.rvar.empty()) return std::string(row.rvar);
  if (isVowelPhone(nextFirstPhone) && !row.vowel.empty()) return std::string(row.vowel);
  if (atStart && !row.start.empty()) return std::string(row.start);
  return std::string(row.mid);
}

}  // namespace

std::optional<std::string> LuxTtsG2p::homographKey(const Counters& counters, std::string_view token) const {
  // A plain verb context wins over the others; the verb-with-s context applies only to tokens
  // ending in "s", and then past and noun follow in that order.
  if (counters.verb > 0) return "verb";
  if (counters.verbWithS > 0 && endsWith(UnicodeText::lowercased(token), "s")) return "verb";
  if (counters.past > 0) return "past";
  if (counters.noun > 0) return "noun";
  return std::nullopt;
}

void LuxTtsG2p::countWord(Counters& counters, std::string_view token) const {
  const std::string w = lowerWithApostrophes(token);
  std::string base = w;
  // The contraction table is checked first; otherwise the suffixes map "don't" to "do", "we'll" to
  // "will", "they've" to "have" and "it's" to "is".
  if (const auto contraction = Phones::contractionBase(w)) {
    base = *contraction;
  } else if (endsWith(w, "n't")) {
    base = w.substr(0, w.size() - 3);
  } else if (endsWith(w, "'ll")) {
    base = "will";
  } else if (endsWith(w, "'ve")) {
    base = "have";
  } else if (endsWith(w, "'s")) {
    base = "is";
  }
  // Only the capital "I" is the pronoun; a lower-case "i" sets no context.
  const bool setsContext = !(w == "i" && token != "I");
  if (setsContext) {
    // Only the first matching set applies, and it clears the competing counters it lists. Past
    // reaches 3 and the others reach 2, because the decrement below also runs for the word that
    // set them: after a verb-context word, verb is 1, so only the next word gets "verb".
    if (pastf_.count(base)) {
      counters.past = 3;
      counters.noun = 0;
      counters.verb = 0;
    } else if (verbf_.count(base)) {
      counters.verb = 2;
      counters.verbWithS = 0;
      counters.noun = 0;
    } else if (verbsf_.count(base)) {
      counters.verbWithS = 2;
      counters.verb = 0;
      counters.noun = 0;
      counters.past = 0;
    } else if (nounf_.count(base)) {
      counters.noun = 2;
      counters.verb = 0;
      counters.verbWithS = 0;
      counters.past = 0;
    }
    // Words in verbextend_ skip the decrement, so the pending context reaches past them to the
    // following word.
    if (verbextend_.count(base)) return;
  }
  // Every other word, including an "i" that sets no context, shortens each pending context by one,
  // never below 0.
  for (int* counter : {&counters.verb, &counters.verbWithS, &counters.noun, &counters.past}) {
    *counter = std::max(0, *counter - 1);
  }
}

std::string LuxTtsG2p::selectWord(std::string_view word, const std::optional<std::string>& flag,
                                  const Context& context, bool& tookReduced) const {
  tookReduced = false;
  // Spelled-out letters come first, then a homograph reading for the flag (keyed by the
  // lower-cased word), then the lexicon row, and out-of-vocabulary words last.
  if (spellsAsLetters(word)) return spellLetters(word);
  if (flag) {
    const auto readings = homographs_.find(UnicodeText::lowercased(word));
    if (readings != homographs_.end()) {
      const auto reading = readings->second.find(*flag);
      if (reading != readings->second.end()) return reading->second;
    }
  }
  const Row* row = lookup(word);
  if (row == nullptr) return oovPron(word);
  if (context.atEnd) return orMid(row->final, row->mid);
  // The reduced form is taken only mid-clause, not before a break and with no primary stress later
  // in the clause; tookReduced tells the caller to clear that stress flag.
  if (!row->unstr.empty() && !context.nextIsBreak && !context.stressedAfter) {
    tookReduced = true;
    return reducedForm(*row, context.nextFirstPhone);
  }
  return contextForm(*row, context.nextIsBreak, context.nextFirstPhone, context.atStart);
}

std::string LuxTtsG2p::selectHyph(const std::vector<std::string>& parts, const Context& context) const {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += '-';
    joined += part;
  }
  // The whole compound joined with hyphens is looked up first and then treated like a single word.
  if (const Row* row = lookup(joined)) {
    if (context.atEnd) return orMid(row->final, row->mid);
    if (row->unstr.empty() || context.stressedAfter || context.nextIsBreak) {
      return contextForm(*row, context.nextIsBreak, context.nextFirstPhone, context.atStart);
    }
    return reducedForm(*row, context.nextFirstPhone);
  }
  std::string pronunciation;
  // Without a whole-compound row, each part but the last uses its mid form (or out-of-vocabulary),
  // and the pieces are concatenated without separators.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const Row* row = lookup(parts[i]);
    pronunciation += row != nullptr ? std::string(row->mid) : oovPron(parts[i]);
  }
  const std::string& last = parts.back();
  const Row* row = lookup(last);
  if (spellsAsLetters(last)) {
    pronunciation += spellLetters(last);
  } else if (row == nullptr) {
    pronunciation += oovPron(last);
  } else if (context.atEnd) {
    pronunciation += orMid(row->final, row->mid);
  } else if (!row->unstr.empty() && !context.nextIsBreak && !context.stressedAfter) {
    pronunciation += reducedForm(*row, context.nextFirstPhone);
  } else {
    // The last part of a compound takes no clause-initial form.
    pronunciation += contextForm(*row, context.nextIsBreak, context.nextFirstPhone, false);
  }
  return pronunciation;
}

std::string LuxTtsG2p::selectPhrase(const PhraseEntry& entry, const std::vector<Item>& items, const Unit& unit,
                                    const Context& context) const {
  const std::string& firstWord = items[unit.start].text;
  const auto firstCharacter = UnicodeText::characters(firstWord);
  // Capitalisation is judged only by the first character of the phrase's first word.
  const bool capitalised = !firstCharacter.empty() && LuxTtsCharacterCase::isUppercase(firstCharacter.front());
  if (context.atStart) {
    if (capitalised && entry.startcap) return *entry.startcap;
    if (entry.start) return *entry.start;
  }
  if (context.atEnd && entry.final) return *entry.final;
  // Linking variants apply only when something follows in the same stretch, not before a break or
  // at the clause end.
  if (context.nextFirstPhone && !context.atEnd && !context.nextIsBreak) {
    if (isRhotic(context.nextFirstPhone) && entry.rvar) return *entry.rvar;
    if (isVowelPhone(context.nextFirstPhone) && entry.vowel) return *entry.vowel;
  }
  if (!context.atEnd) {
    if (capitalised && entry.midcap) return *entry.midcap;
    if (entry.mid) return *entry.mid;
  }
  // With no usable stored form, the words are pronounced one by one, separated by spaces, and only
  // the last word at the clause end takes its final form.
  std::string pronunciation;
  for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) {
    const std::string& word = items[k].text;
    if (!pronunciation.empty()) pronunciation += ' ';
    const Row* row = lookup(word);
    if (row == nullptr) {
      pronunciation += oovPron(word);
    } else if (context.atEnd && k + 1 == unit.start + unit.length) {
      pronunciation += orMid(row->final, row->mid);
    } else {
      pronunciation += row->mid;
    }
  }
  return pronunciation;
}

std::vector<std::string> LuxTtsG2p::phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                                    const std::vector<bool>& breakBefore) const {
  const std::size_t count = items.size();
  // Items beyond the end of breakBefore count as having no break.
  const auto breaksBefore = [&](std::size_t i) { return i < breakBefore.size() && breakBefore[i]; };

  // Units: the longest phrase that may stand here, else the item alone.
  std::vector<Unit> units;
  for (std::size_t i = 0; i < count;) {
    const Item& item = items[i];
    if (item.kind != Item::Kind::word) {
      units.push_back({item.kind == Item::Kind::hyph ? Unit::Kind::hyph : Unit::Kind::literal, nullptr, i, 1, {}, false});
      ++i;
      continue;
    }
    // Phrases are tried from the longest length down to two words, so the longest match wins and a
    // single word is never a phrase.
    const std::size_t longest = std::min(static_cast<std::size_t>(maxPhraseLength_), count - i);
    bool matched = false;
    for (std::size_t n = longest; n >= 2 && !matched; --n) {
      std::string key;
      bool candidate = true;
      for (std::size_t k = i; k < i + n && candidate; ++k) {
        // A phrase may not contain a non-word item or a break, although a break before its first
        // word is allowed.
        candidate = items[k].kind == Item::Kind::word && (k == i || !breaksBefore(k));
        if (!key.empty()) key += ' ';
        key += UnicodeText::lowercased(items[k].text);
      }
      if (!candidate) continue;
      const auto found = phrases_.find(key);
      if (found == phrases_.end()) continue;
      const PhraseEntry& entry = found->second;
      const bool atEnd = i + n == count;
      const bool initial = clauseInitial && i == 0;
      // A phrase is accepted if it has any mid-clause form, a final form when it ends the clause,
      // or a start form when it opens the clause; an atEndOnly start form also needs the phrase to
      // end the clause.
      const bool accepted = entry.mid || entry.midcap || entry.vowel || entry.rvar || (atEnd && entry.final) ||
                            (initial && (entry.start || entry.startcap) && (atEnd || !entry.atEndOnly));
      if (!accepted) continue;
      units.push_back({Unit::Kind::phrase, &entry, i, n, {}, false});
      i += n;
      matched = true;
    }
    if (!matched) {
      units.push_back({Unit::Kind::word, nullptr, i, 1, {}, false});
      ++i;
    }
  }

  // Context and pauses.
  Counters counters;
  // Counts items since the last break or pause; it is reset at each break before a unit.
  int sinceBreak = 0;
  for (Unit& unit : units) {
    if (breaksBefore(unit.start)) sinceBreak = 0;
    if (unit.kind == Unit::Kind::word) {
      const std::string& word = items[unit.start].text;
      unit.homographKey = homographKey(counters, word);
      // A pause word gets a pause only after at least two items since the last break, and never as
      // the clause's last item; the pause falls before it, because the reverse pass marks the
      // preceding unit as before a break.
      if (pauseWords_.count(UnicodeText::lowercased(word)) && sinceBreak >= 2 && unit.start + 1 != count) {
        unit.pause = true;
        sinceBreak = 0;
      }
    }
    for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) {
      if (items[k].kind == Item::Kind::word) countWord(counters, items[k].text);
      // A paused unit's own items are not counted, so sinceBreak stays 0 after it.
      if (!unit.pause) ++sinceBreak;
    }
  }

  // Forms, from the clause's end.
  std::vector<std::string> results(units.size());
  Context context;
  bool stressedAfter = false;
  bool wordStressedAfter = false;
  // Forms are chosen from the last unit to the first, so the context fields describe the unit that
  // follows; u-- > 0 stops cleanly at index 0 with an unsigned counter.
  for (std::size_t u = units.size(); u-- > 0;) {
    const Unit& unit = units[u];
    context.atEnd = unit.start + unit.length == count;
    context.atStart = clauseInitial && unit.start == 0;
    std::string pronunciation;
    switch (unit.kind) {
      case Unit::Kind::literal:
        pronunciation = items[unit.start].text;
        break;
      case Unit::Kind::word: {
        // A word sees wordStressedAfter, which a reduced word clears, so each reduced word only
        // requires stress after the previous reduced word; hyphenated units read the never-cleared
        // stressedAfter and copy it back.
        context.stressedAfter = wordStressedAfter;
        bool reduced = false;
        pronunciation = selectWord(items[unit.start].text, unit.homographKey, context, reduced);
        if (reduced) wordStressedAfter = false;
        break;
      }
      case Unit::Kind::hyph:
        context.stressedAfter = stressedAfter;
        pronunciation = selectHyph(items[unit.start].parts, context);
        wordStressedAfter = stressedAfter;
        break;
      case Unit::Kind::phrase:
        pronunciation = selectPhrase(*unit.phrase, items, unit, context);
        break;
    }
    // A primary stress anywhere in this unit marks stress for every earlier unit, and it sets both
    // flags again even after a reduced word cleared one.
    if (pronunciation.find(Phones::primaryStress) != std::string::npos) {
      stressedAfter = true;
      wordStressedAfter = true;
    }
    // This unit's first phone and break become the context of the unit before it; a literal's text
    // is used as it stands.
    context.nextFirstPhone = Phones::firstPhone(pronunciation);
    context.nextIsBreak = unit.pause || breaksBefore(unit.start);
    results[u] = std::move(pronunciation);
  }
  return results;
}

}  // namespace tessaro
