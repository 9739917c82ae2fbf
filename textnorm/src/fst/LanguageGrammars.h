#pragma once

// The grammar route of each language: its stored grammars (classifier,
// verbalizer and, for English and Hindi, post-processor) and its entry.
// Every entry loads its language's grammars on first use, in the order
// CLASSIFY, VERBALIZE, POST, and may run on any number of threads at once.
// Entries throw GrammarUnavailable when a grammar of the language is damaged,
// and whatever engine::apply throws.

#include "textnorm/src/fst/StoredGrammar.h"

#include <string>
#include <string_view>

namespace textnorm::fst {

namespace en {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
extern StoredGrammar POST;
std::string normalize(std::string_view text);
}  // namespace en

namespace de {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
std::string normalize(std::string_view text);
}  // namespace de

namespace es {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
std::string normalize(std::string_view text);
}  // namespace es

namespace fr {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
std::string normalize(std::string_view text);
}  // namespace fr

namespace hi {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
extern StoredGrammar POST;
std::string normalize(std::string_view text);
}  // namespace hi

namespace ja {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
std::string normalize(std::string_view text);
}  // namespace ja

namespace zh {
extern StoredGrammar CLASSIFY;
extern StoredGrammar VERBALIZE;
std::string normalize(std::string_view text);
}  // namespace zh

}  // namespace textnorm::fst
