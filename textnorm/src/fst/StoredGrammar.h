#pragma once

// One of the library's process-wide grammars: loaded from its embedded member
// on first use, then shared read-only until the process ends.

#include "textnorm/src/fst/Grammar.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace textnorm::fst {

// Thrown when a grammar's stored member is damaged; what() is the loader's
// message ("bundled grammar is valid gzip: …").
class GrammarUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StoredGrammar {
 public:
  constexpr explicit StoredGrammar(const char* memberFileName) : memberFileName_(memberFileName) {}
  StoredGrammar(const StoredGrammar&) = delete;
  StoredGrammar& operator=(const StoredGrammar&) = delete;

  // Makes sure the grammar is loaded. The first call of the process loads
  // it; concurrent first calls wait for that one load; later calls return at
  // once. A damaged member is reported once on standard error and stays
  // unavailable. Throws std::bad_alloc (the next call tries again).
  void force();

  // The loaded grammar (loading it first if needed), or GrammarUnavailable.
  const Grammar& get();

  // Whether the one load has run, whatever it found.
  bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }
  const char* memberFileName() const { return memberFileName_; }

  // How many members this process has decompressed and read so far.
  static std::size_t loadsPerformed();

 private:
  void load();

  const char* memberFileName_;
  std::once_flag once_;
  std::optional<Grammar> grammar_;
  // Optional rather than empty: clang cannot constant-initialize a
  // std::string member of libstdc++, and the grammars are constinit.
  std::optional<std::string> error_;
  std::atomic<bool> loaded_{false};
};

}  // namespace textnorm::fst
