#include "tools/tn_grammars/StoredGrammars.h"

#include "textnorm/grammars/de/GermanGrammars.h"
#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/es/SpanishGrammars.h"
#include "textnorm/grammars/fr/FrenchGrammars.h"
#include "textnorm/grammars/hi/HindiGrammars.h"
#include "textnorm/grammars/ja/JapaneseGrammars.h"

#include <array>
#include <string_view>

namespace textnorm::tools {

namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;

constexpr int kLargestByte = 255;

StdVectorFst acceptsNothing() {
  StdVectorFst grammar;
  grammar.SetStart(grammar.AddState());
  return grammar;
}

// Every text to itself at no cost: one final state looping on every byte,
// arcs in input-label order.
StdVectorFst identityOnBytes() {
  StdVectorFst grammar;
  auto state = grammar.AddState();
  grammar.SetStart(state);
  grammar.SetFinal(state, StdArc::Weight::One());
  for (int byte = 1; byte <= kLargestByte; ++byte) grammar.AddArc(state, StdArc(byte, byte, StdArc::Weight::One(), state));
  return grammar;
}

}  // namespace

std::vector<NamedGrammar> storedGrammars() {
  constexpr std::array<std::string_view, 7> kLanguages{"en", "de", "es", "fr", "hi", "ja", "zh"};
  std::vector<NamedGrammar> grammars;
  for (std::string_view language : kLanguages) {
    const std::string prefix(language);
    if (language == "en") {
      grammars.push_back({"en_classify.fst", grammars::en::classifier()});
      grammars.push_back({"en_verbalize.fst", grammars::en::verbalizer()});
      grammars.push_back({"en_postprocess.fst", grammars::en::postprocessor()});
      continue;
    }
    if (language == "de") {
      grammars.push_back({"de_classify.fst", grammars::de::classifier()});
      grammars.push_back({"de_verbalize.fst", grammars::de::verbalizer()});
      continue;
    }
    if (language == "es") {
      grammars.push_back({"es_classify.fst", grammars::es::classifier()});
      grammars.push_back({"es_verbalize.fst", grammars::es::verbalizer()});
      continue;
    }
    if (language == "fr") {
      grammars.push_back({"fr_classify.fst", grammars::fr::classifier()});
      grammars.push_back({"fr_verbalize.fst", grammars::fr::verbalizer()});
      continue;
    }
    if (language == "hi") {
      grammars.push_back({"hi_classify.fst", grammars::hi::classifier()});
      grammars.push_back({"hi_verbalize.fst", grammars::hi::verbalizer()});
      grammars.push_back({"hi_postprocess.fst", grammars::hi::postprocessor()});
      continue;
    }
    if (language == "ja") {
      grammars.push_back({"ja_classify.fst", grammars::ja::classifier()});
      grammars.push_back({"ja_verbalize.fst", grammars::ja::verbalizer()});
      continue;
    }
    grammars.push_back({prefix + "_classify.fst", acceptsNothing()});
    grammars.push_back({prefix + "_verbalize.fst", acceptsNothing()});
    if (language == "en" || language == "hi") grammars.push_back({prefix + "_postprocess.fst", identityOnBytes()});
  }
  return grammars;
}

}  // namespace textnorm::tools
