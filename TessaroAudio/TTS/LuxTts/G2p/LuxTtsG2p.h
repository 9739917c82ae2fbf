#pragma once
// The LuxTTS voice's English grapheme-to-phoneme front end: English text in,
// the IPA phoneme string that LuxTtsTokenizer maps to ids out. Its knowledge
// comes from two resource files of the package: a DEFLATE-compressed lexicon
// ("luxtts_en_us_lexicon.tsv.zz", one word a line with its context forms) and
// a JSON file of phrases, homographs, word classes and letter names
// ("luxtts_en_us_g2p_aux.json").
//
// A word the lexicon lacks is traced to it through possessive and plural
// endings and camel-case parts, or else spelled by letter names; there are no
// letter-to-sound rules. Within a clause each word takes the form its
// neighbours call for (clause-final, clause-initial, before a vowel or "ɹ",
// before a pause, reduced).
//
// An immutable value once built: copy it freely and use it from any thread at
// once. Building it reads and parses both files, the expensive step.

#include "platform/folders/Folders.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaro {

class LuxTtsG2p {
public:
  // One lexicon entry. The forms are views into the front end's own copy of
  // the lexicon text; every form but `mid` is absent when empty.
  struct Row {
    std::string_view mid;     // ordinary pronunciation, within a clause
    std::string_view final;   // at the end of a clause
    std::string_view unstr;   // reduced form of a function word
    std::string_view vowel;   // before a word beginning with a vowel phone
    std::string_view pause;   // before a pause or break
    std::string_view start;   // at the start of a clause
    std::string_view rvar;    // before a word beginning with "ɹ"
  };

  // One multi-word phrase; forms as in Row, plus the capitalised variants.
  struct PhraseEntry {
    std::optional<std::string> mid, midcap, final, vowel, start, startcap, rvar;
    // The phrase may take its clause-start forms only when it also ends the clause.
    bool atEndOnly = false;
    std::vector<std::string> flagWords;
  };

  // One pronounced item of a clause.
  struct Item {
    enum class Kind { word, hyph, literal };
    Kind kind = Kind::word;
    std::string text;                // word: the token; literal: a ready pronunciation
    std::vector<std::string> parts;  // hyph: the compound's parts (two or more)

    static Item word(std::string text) { return {Kind::word, std::move(text), {}}; }
    static Item hyph(std::vector<std::string> parts) { return {Kind::hyph, {}, std::move(parts)}; }
    static Item literal(std::string text) { return {Kind::literal, std::move(text), {}}; }
  };

  struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using WordSet = std::unordered_set<std::string, TransparentHash, std::equal_to<>>;

  // The two files in the resources folder of `folders`. Throws
  // LuxTtsError::tokenizerFailed("bundled G2P resources missing") before
  // reading anything when either is absent; otherwise as the constructor below.
  explicit LuxTtsG2p(const platform::Folders& folders = platform::XdgFolders::shared());

  // Throws what reading a file throws (std::system_error) and what the JSON
  // parser throws, unchanged; LuxTtsError::tokenizerFailed for a lexicon that
  // does not decompress or is not UTF-8, and for an auxiliary file of the
  // wrong shape ("malformed G2P aux JSON"). Lexicon lines with fewer than two
  // fields are skipped; a repeated word keeps its later line.
  LuxTtsG2p(const std::filesystem::path& lexiconFile, const std::filesystem::path& auxFile);

  // English text to phonemes: normalized, cut into clauses at punctuation,
  // each clause pronounced in context. Never fails; empty or all-blank text
  // gives an empty text.
  std::string phonemize(std::string_view text) const;

  // The stages below are the front end's own; they are public for its tests.

  // phonemize without the normalizer.
  std::string phonemizeNormalized(std::string_view text) const;

  // The row of the word as written (with "’" read as an apostrophe), else of
  // its lower-case form; nullptr when the lexicon has neither.
  const Row* lookup(std::string_view word) const;

  // A pronunciation for a word out of context when the lexicon lacks it;
  // possibly empty.
  std::string oovPron(std::string_view word) const;

  // The camel-case parts of a word: "HTMLParser" → HTML, Parser.
  static std::vector<std::string> camelParts(std::string_view word);

  // One clause: one pronunciation per unit (a phrase covers several items),
  // some possibly empty. `breakBefore` has one flag per item.
  std::vector<std::string> phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                           const std::vector<bool>& breakBefore) const;

  std::size_t entryCount() const { return entries_.size(); }
  const std::unordered_map<std::string, PhraseEntry>& phrases() const { return phrases_; }
  int maxPhraseLength() const { return maxPhraseLength_; }
  const WordSet& verbextend() const { return verbextend_; }
  const WordSet& pauseWords() const { return pauseWords_; }
  const WordSet& allcapsWords() const { return allcapsWords_; }
  const std::unordered_map<std::string, std::string>& letters() const { return letters_; }

private:
  struct Unit;
  struct Counters;
  struct Context {
    bool atEnd = false;
    bool atStart = false;
    std::optional<std::string> nextFirstPhone;
    bool nextIsBreak = false;
    bool stressedAfter = false;
  };

  void loadLexicon(const std::filesystem::path& file);
  void loadAux(const std::filesystem::path& file);

  std::string spellLetters(std::string_view word) const;
  bool spellsAsLetters(std::string_view word) const;
  std::string_view letterName(std::string_view letter) const;

  std::optional<std::string> homographKey(const Counters& counters, std::string_view token) const;
  void countWord(Counters& counters, std::string_view token) const;
  std::string selectWord(std::string_view word, const std::optional<std::string>& flag, const Context& context,
                         bool& tookReduced) const;
  std::string selectHyph(const std::vector<std::string>& parts, const Context& context) const;
  std::string selectPhrase(const PhraseEntry& entry, const std::vector<Item>& items, const Unit& unit,
                           const Context& context) const;

  // The lexicon text the rows point into, shared by every copy.
  std::shared_ptr<const std::string> lexiconText_;
  std::unordered_map<std::string_view, Row> entries_;
  std::unordered_map<std::string, PhraseEntry> phrases_;
  int maxPhraseLength_ = 1;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> homographs_;
  WordSet verbf_, verbsf_, nounf_, pastf_, verbextend_, pauseWords_, allcapsWords_;
  std::unordered_map<std::string, std::string> letters_;
};

}  // namespace tessaro
