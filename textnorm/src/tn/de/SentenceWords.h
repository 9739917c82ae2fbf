#pragma once

// The words around a German number and its full stop that show whether the
// point closes the sentence or makes the number an ordinal, and the words
// before a number that make it a version or a clock time. Both routes read
// a number by them, the hand-written rules and the grammars alike.

#include <string_view>

namespace textnorm::tn::de {

// Words that begin a sentence and seldom follow an ordinal: after "N." they
// show that its point closed the sentence before them ("Ich bin 30. Dann
// ..."). In small letters; a sentence begins them with a capital.
inline constexpr std::string_view kSentenceStarts[] = {
    "ich",   "du",     "er",     "sie",    "es",     "wir",    "ihr",    "man",     "der",    "die",     "das",
    "dies",  "diese",  "dieser", "dieses", "ein",    "eine",   "einen",  "mein",    "meine",  "dein",    "deine",
    "sein",  "seine",  "unser",  "unsere", "dann",   "danach", "aber",   "und",     "oder",   "doch",    "denn",
    "also",  "da",     "dort",   "hier",   "heute",  "morgen", "gestern", "jetzt",  "nun",    "so",      "wie",
    "was",   "wer",    "wo",     "wann",   "warum",  "trotzdem", "deshalb", "daher", "leider", "im",     "am",
    "in",    "auf",    "mit",    "nach",   "bei",    "seit",   "vor",    "als",     "wenn",   "ob",      "bitte",
    "danke", "ja",     "nein",   "alle",   "auch",   "nur"};

// Articles, pronouns and prepositions that stand before an ordinal ("der 3.
// Platz", "zum 2. Mal", "seine 5. Sinfonie"), and the words that join it to
// the ordinals before it ("der 3. und 4. Platz"). In small letters.
inline constexpr std::string_view kBeforeOrdinal[] = {
    "der",    "die",    "das",   "den",    "dem",    "des",    "am",     "im",     "zum",    "zur",    "vom",
    "beim",   "ab",     "bis",   "seit",   "für",    "fuer",   "ein",    "eine",   "einen",  "einem",  "einer",
    "jeder",  "jede",   "jedes", "jeden",  "jedem",  "mein",   "meine",  "meinem", "meinen", "sein",   "seine",
    "seinem", "seinen", "ihre",  "ihrem",  "ihren",  "unser",  "unsere", "diese",  "dieser", "dieses", "diesem",
    "diesen", "welche", "welcher", "und",  "oder"};

}  // namespace textnorm::tn::de
