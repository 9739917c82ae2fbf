#pragma once

// The grammar route's readings read back: each number the grammars of a
// language read to words, written back by that language's spoken-to-written
// route (normalize_with_lang), must give the values it has as written
// (tn/WrittenNumbers.h), or, in German, Spanish and French, say them as
// the code route's words do (tn/SpokenReadBack.h); and its words may not
// keep a point, colon or slash between them ("zwei.neunzehn"). A number
// that does not is left as written.
// The grammars copy the words around numbers, so those words line the two
// texts up; where they cannot, the whole text is checked at once.

#include <string>
#include <string_view>

namespace textnorm::lib {

// `spoken`, the grammar route's reading of `written` in the language `code`
// ("de", "es", "fr", "hi", "ja", "zh"; any other code gets `spoken` back),
// with every number whose reading does not read back put back as written.
std::string keepNumbersThatReadBack(std::string_view written, std::string_view spoken, std::string_view code);

}  // namespace textnorm::lib
