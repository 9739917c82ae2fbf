/*
 * Loads each stored grammar at most once per process: force runs load under std::call_once, load
 * keeps either the grammar or the loader's error and then sets loaded_, and get turns a missing
 * grammar into GrammarUnavailable.
 */
#include "textnorm/src/fst/StoredGrammar.h"

#include "textnorm/src/fst/EmbeddedMembers.h"
#include "textnorm/src/fst/LoadGz.h"

#include <cstdio>

namespace textnorm::fst {

namespace {

std::atomic<std::size_t> loadCount{0};

}  // namespace

void StoredGrammar::load() {
  // Counted before decoding, so a load that throws std::bad_alloc and is retried counts twice.
  loadCount.fetch_add(1, std::memory_order_relaxed);
  GrammarLoad result = load_gz(embeddedMember(memberFileName_));
  if (result.grammar) {
    grammar_ = std::move(result.grammar);
  } else {
    error_ = std::move(result.error);
    std::fprintf(stderr, "textnorm: %s: %s\n", memberFileName_, error_->c_str());
  }
  // Release pairs with isLoaded's acquire: a caller that sees true also sees grammar_ or error_
  // set.
  loaded_.store(true, std::memory_order_release);
}

void StoredGrammar::force() { std::call_once(once_, &StoredGrammar::load, this); }

const Grammar& StoredGrammar::get() {
  force();
  // load sets error_ whenever it leaves grammar_ empty, so this dereference follows a completed
  // load.
  if (!grammar_) throw GrammarUnavailable(*error_);
  return *grammar_;
}

std::size_t StoredGrammar::loadsPerformed() { return loadCount.load(std::memory_order_relaxed); }

}  // namespace textnorm::fst
