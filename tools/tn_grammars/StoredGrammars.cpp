#include "tools/tn_grammars/StoredGrammars.h"

#include "textnorm/grammars/de/GermanGrammars.h"
#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/es/SpanishGrammars.h"
#include "textnorm/grammars/fr/FrenchGrammars.h"
#include "textnorm/grammars/hi/HindiGrammars.h"
#include "textnorm/grammars/ja/JapaneseGrammars.h"
#include "textnorm/grammars/zh/ChineseGrammars.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string_view>

namespace textnorm::tools {

namespace {

using ::fst::StdVectorFst;

// The grammars of one language, in the order classify, verbalize, post.
std::vector<NamedGrammar> languageGrammars(std::string_view language) {
  using Builder = ::fst::StdVectorFst (*)();
  struct Built {
    std::string_view language;
    Builder classify, verbalize, post;
  };
  static const std::array<Built, 7> kBuilt{{
      {"en", grammars::en::classifier, grammars::en::verbalizer, grammars::en::postprocessor},
      {"de", grammars::de::classifier, grammars::de::verbalizer, nullptr},
      {"es", grammars::es::classifier, grammars::es::verbalizer, nullptr},
      {"fr", grammars::fr::classifier, grammars::fr::verbalizer, nullptr},
      {"hi", grammars::hi::classifier, grammars::hi::verbalizer, grammars::hi::postprocessor},
      {"ja", grammars::ja::classifier, grammars::ja::verbalizer, nullptr},
      {"zh", grammars::zh::classifier, grammars::zh::verbalizer, nullptr},
  }};
  const std::string prefix(language);
  std::vector<NamedGrammar> grammars;
  for (const Built& built : kBuilt) {
    if (built.language != language) continue;
    grammars.push_back({prefix + "_classify.fst", built.classify()});
    grammars.push_back({prefix + "_verbalize.fst", built.verbalize()});
    if (built.post != nullptr) grammars.push_back({prefix + "_postprocess.fst", built.post()});
    return grammars;
  }
  throw std::logic_error("no grammar builders for language " + prefix);
}

}  // namespace

std::vector<NamedGrammar> storedGrammars() {
  constexpr std::array<std::string_view, 7> kLanguages{"en", "de", "es", "fr", "hi", "ja", "zh"};
  // Languages are built side by side (each builder only reads shared
  // tables), at most a few at a time to bound the memory they take.
  std::array<std::vector<NamedGrammar>, kLanguages.size()> built;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < kLanguages.size();) {
      try {
        built[i] = languageGrammars(kLanguages[i]);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        failure = std::current_exception();
      }
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 3U);
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  std::vector<NamedGrammar> grammars;
  for (auto& language : built) {
    for (NamedGrammar& grammar : language) grammars.push_back(std::move(grammar));
  }
  return grammars;
}

}  // namespace textnorm::tools
