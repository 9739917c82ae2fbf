#include "textnorm/dive.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/ExportWrapper.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Entry = std::string (*)(std::string_view);

struct GrammarRoute {
  std::string_view code;
  Entry normalize;
};

// Compared in this order, exactly and case-sensitively.
constexpr std::array<GrammarRoute, 7> kGrammarRoutes{{
    {"en", textnorm::fst::en::normalize},
    {"zh", textnorm::fst::zh::normalize},
    {"ja", textnorm::fst::ja::normalize},
    {"fr", textnorm::fst::fr::normalize},
    {"es", textnorm::fst::es::normalize},
    {"de", textnorm::fst::de::normalize},
    {"hi", textnorm::fst::hi::normalize},
}};

constexpr const char* kVersion = "0.3.0";

}  // namespace

extern "C" char* dive_tn_fst(const char* text, const char* lang) {
  return textnorm::lib::exportString(
      [](std::string_view accepted, std::string_view code) -> std::optional<std::string> {
        for (const GrammarRoute& route : kGrammarRoutes) {
          if (route.code == code) return route.normalize(accepted);
        }
        return std::nullopt;
      },
      text, lang);
}

extern "C" char* dive_tn_normalize(const char* text) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize, text);
}

extern "C" char* dive_tn_normalize_sentence(const char* text) {
  return textnorm::lib::exportString(textnorm::lib::tn_normalize_sentence, text);
}

extern "C" char* dive_tn_normalize_sentence_with_max_span(const char* text, unsigned int max_span) {
  return textnorm::lib::exportString(
      [max_span](std::string_view accepted) {
        return textnorm::lib::tn_normalize_sentence_with_max_span(accepted, max_span);
      },
      text);
}

extern "C" void dive_free_string(char* s) { std::free(s); }

extern "C" const char* dive_version(void) { return kVersion; }
