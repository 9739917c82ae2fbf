/*
 * Ties each language's stored grammars to one entry, which fetches them and hands them, with the
 * language's joiner, to the driver. Every entry goes through runRoute, which asks for the
 * classifier, then the verbalizer, then the post-processor if one is given, before any text is
 * read. If a fetch throws, the later grammars are never asked for.
 */
#include "textnorm/src/fst/LanguageGrammars.h"

#include "textnorm/src/fst/driver/Driver.h"

namespace textnorm::fst {

namespace {

// The joiner passed to the driver for every language but Japanese and Chinese.
constexpr std::string_view kSpaceJoiner = " ";
// Japanese and Chinese are written without spaces between words.
constexpr std::string_view kNoJoiner = "";

// A null `post` gives the driver a null post-processor, so the route ends after verbalization.
std::string runRoute(StoredGrammar& classify, StoredGrammar& verbalize, StoredGrammar* post, std::string_view text,
                     std::string_view joiner) {
  const Grammar& classifier = classify.get();
  const Grammar& verbalizer = verbalize.get();
  const Grammar* postProcessor = post != nullptr ? &post->get() : nullptr;
  return driver::normalize(classifier, verbalizer, postProcessor, text, joiner);
}

}  // namespace

namespace en {
// Each name must match a member of the embedded table. Because these objects are constinit, they
// are ready before any dynamic initializer runs.
constinit StoredGrammar CLASSIFY{"en_classify.fst"};
constinit StoredGrammar VERBALIZE{"en_verbalize.fst"};
constinit StoredGrammar POST{"en_postprocess.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, &POST, text, kSpaceJoiner); }
}  // namespace en

namespace de {
// German, Spanish and French take the same route without a post-processor.
constinit StoredGrammar CLASSIFY{"de_classify.fst"};
constinit StoredGrammar VERBALIZE{"de_verbalize.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, nullptr, text, kSpaceJoiner); }
}  // namespace de

namespace es {
constinit StoredGrammar CLASSIFY{"es_classify.fst"};
constinit StoredGrammar VERBALIZE{"es_verbalize.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, nullptr, text, kSpaceJoiner); }
}  // namespace es

namespace fr {
constinit StoredGrammar CLASSIFY{"fr_classify.fst"};
constinit StoredGrammar VERBALIZE{"fr_verbalize.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, nullptr, text, kSpaceJoiner); }
}  // namespace fr

namespace hi {
constinit StoredGrammar CLASSIFY{"hi_classify.fst"};
constinit StoredGrammar VERBALIZE{"hi_verbalize.fst"};
constinit StoredGrammar POST{"hi_postprocess.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, &POST, text, kSpaceJoiner); }
}  // namespace hi

namespace ja {
// Japanese and Chinese pass the empty joiner.
constinit StoredGrammar CLASSIFY{"ja_classify.fst"};
constinit StoredGrammar VERBALIZE{"ja_verbalize.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, nullptr, text, kNoJoiner); }
}  // namespace ja

namespace zh {
constinit StoredGrammar CLASSIFY{"zh_classify.fst"};
constinit StoredGrammar VERBALIZE{"zh_verbalize.fst"};
std::string normalize(std::string_view text) { return runRoute(CLASSIFY, VERBALIZE, nullptr, text, kNoJoiner); }
}  // namespace zh

}  // namespace textnorm::fst
