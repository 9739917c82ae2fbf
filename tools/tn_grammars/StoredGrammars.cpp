/*
 * Builds every stored grammar member and checks it, spreading the work over a few threads.
 * builds() lists (file name, builder) pairs in a fixed order; storedMembers hands out their
 * indices through a shared atomic counter, and each worker calls member() to build, serialize,
 * gzip and check one grammar into its own slot. Checker problems travel with the member, while an
 * exception from any build is kept and rethrown after all threads have joined.
 */
#include "tools/tn_grammars/StoredGrammars.h"

#include "textnorm/grammars/de/GermanGrammars.h"
#include "textnorm/grammars/en/EnglishGrammars.h"
#include "textnorm/grammars/es/SpanishGrammars.h"
#include "textnorm/grammars/fr/FrenchGrammars.h"
#include "textnorm/grammars/hi/HindiGrammars.h"
#include "textnorm/grammars/ja/JapaneseGrammars.h"
#include "textnorm/grammars/zh/ChineseGrammars.h"
#include "tools/tn_grammars/GrammarMember.h"
#include "tools/tn_grammars/MemberChecker.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <string_view>

namespace textnorm::tools {

namespace {

using Builder = ::fst::StdVectorFst (*)();

// One member and the builder of its grammar.
struct Build {
  std::string fileName;
  Builder builder;
};

// Every member, the classifiers (which take longest) first, so that the
// threads finish close together.
std::vector<Build> builds() {
  // post is null for languages without a postprocessor, and such languages get no postprocess
  // member.
  struct Language {
    std::string_view code;
    Builder classify, verbalize, post;
  };
  static const std::array<Language, 7> kLanguages{{
      {"en", grammars::en::classifier, grammars::en::verbalizer, grammars::en::postprocessor},
      {"de", grammars::de::classifier, grammars::de::verbalizer, nullptr},
      {"es", grammars::es::classifier, grammars::es::verbalizer, nullptr},
      {"fr", grammars::fr::classifier, grammars::fr::verbalizer, nullptr},
      {"hi", grammars::hi::classifier, grammars::hi::verbalizer, grammars::hi::postprocessor},
      {"ja", grammars::ja::classifier, grammars::ja::verbalizer, nullptr},
      {"zh", grammars::zh::classifier, grammars::zh::verbalizer, nullptr},
  }};
  std::vector<Build> all;
  // All seven classifiers come first, at indices 0 to 6, so that the slowest builds are handed out
  // earliest.
  for (const Language& language : kLanguages) all.push_back({std::string(language.code) + "_classify.fst", language.classify});
  // Each verbalizer is followed directly by its postprocessor if there is one, giving
  // en_verbalize, en_postprocess, de_verbalize and so on: 7 + 7 + 2 = 16 members.
  for (const Language& language : kLanguages) {
    all.push_back({std::string(language.code) + "_verbalize.fst", language.verbalize});
    if (language.post != nullptr) all.push_back({std::string(language.code) + "_postprocess.fst", language.post});
  }
  return all;
}

// Problems found by the checker are stored, not thrown; only the builder, OpenFst or zlib can
// throw from here.
StoredMember member(const Build& build) {
  StoredMember stored{build.fileName, gzipMember(fstBinary(build.builder()), build.fileName), {}};
  stored.problems = checkMember(stored.bytes, build.fileName).problems;
  return stored;
}

// The processors this process may run on.
unsigned usableProcessors() {
  // The affinity mask can allow fewer processors than the machine has, for example under taskset;
  // hardware_concurrency is the fallback when it cannot be read.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace

std::vector<StoredMember> storedMembers() {
  const std::vector<Build> all = builds();
  // The vector is sized up front so each worker writes only slot i and the vector itself needs no
  // lock.
  std::vector<StoredMember> members(all.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    // fetch_add gives each index to exactly one thread, so threads that finish early take more of
    // the remaining work.
    for (std::size_t i; (i = next.fetch_add(1)) < all.size();) {
      try {
        members[i] = member(all[i]);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0, which the lower bound turns into 1. With 8 usable
  // processors, the upper bound of 3 gives two extra threads plus the caller.
  const unsigned workers = std::clamp(usableProcessors(), 1U, 3U);
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  // The calling thread works too, so workers 1 needs no extra thread.
  work();
  // Every thread must be joined before failure or members is read.
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  return members;
}

}  // namespace textnorm::tools
