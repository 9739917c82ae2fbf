#pragma once
// What the speech libraries (the parakeet library and ggml below it) report
// through their log callback, forwarded to the system log: their warnings and
// errors in their own words, their allocation chatter dropped.
//
// A computation that stops because the application asked it to (a live draft
// voided by the key's release or by the final recognition) is no failure, yet
// the library reports its way out of it at error level ("failed to encode",
// "failed to decode", and whatever follows). Such lines become one debug entry
// each that says a voided computation reported them. The application decides
// this from its own knowledge of the stop it requested, not from the
// library's wording: a recognition marks the thread it computes on
// (ComputationScope) with the flag its abort check sets once it has told the
// library to stop, and the library reports on the thread that called it.
// Several recognitions may compute at once (a draft and a final on two
// library states), each on its own thread, so each line is judged by the
// computation of the thread it arrives on. A line from a thread that runs no
// marked computation is forwarded as it is.

#include "ggml.h"

#include <atomic>
#include <string_view>

namespace tolvane::libraryLog {

// The log callback to hand to the library; `category` is a NUL-terminated
// text that lives as long as the process (the system log category, e.g.
// "Parakeet"). Thread-safe.
void forward(ggml_log_level level, const char* text, void* category);

// Marks the calling thread as computing for the application until the scope
// ends; while `stopRequested` reads true, what the library reports on this
// thread is the way out of a stop the application asked for. Scopes nest;
// `stopRequested` must outlive the scope. Construct and destroy it on the
// same thread.
class ComputationScope {
public:
  explicit ComputationScope(const std::atomic<bool>& stopRequested);
  ~ComputationScope();
  ComputationScope(const ComputationScope&) = delete;
  ComputationScope& operator=(const ComputationScope&) = delete;

private:
  const std::atomic<bool>* const outer_;
};

// The debug entry's words for a line a voided computation reported.
inline constexpr std::string_view voidedPrefix = "draft voided, the library reported: ";

}  // namespace tolvane::libraryLog
