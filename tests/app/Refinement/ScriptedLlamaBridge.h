/*
 * Stands in for the language-model bridge in tests: every override locks one mutex and records its
 * arguments. load and complete answer from queues of scripted outcomes. A test sets createFails
 * and the outcome queues before use, then reads created, loads, completions and destroyed. create
 * hands out addresses of ints the bridge owns, so handles stay distinct and valid for the bridge's
 * lifetime. setThreads stores a count that each later completion records.
 */
#pragma once
// A language-model bridge whose answers a test sets, recording every call.

#include "app/Refinement/LlamaBridge.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

class ScriptedLlamaBridge : public LlamaBridge {
public:
  // Arguments of one load call; of the error buffer only its length is kept.
  struct Load {
    void* engine;
    std::string modelPath;
    bool useGPU;
    int32_t nCtx;
    int32_t nThreads;
    int32_t errLen;
  };
  // Arguments of one complete call, with the prompt parts copied.
  struct Completion {
    void* engine;
    std::vector<PromptPart> prompt;
    int32_t nPredict;
    int32_t outLen;
    int32_t errLen;
    int32_t threads;  // the last setThreads before it, 0 without one
  };
  // One scripted outcome: an answer (result 1) or a failure message (result 0).
  struct Outcome {
    bool ok;
    std::string text;
  };

  // Scripting; outcomes are used in order, the last one repeats.
  bool createFails = false;
  // One success answers every load, because the last outcome repeats.
  std::deque<Outcome> loadOutcomes{{true, ""}};
  // Each completion answers "Cleaned." until a test replaces the queue.
  std::deque<Outcome> completeOutcomes{{true, "Cleaned."}};

  // Record.
  std::vector<void*> created;
  std::vector<Load> loads;
  std::vector<Completion> completions;
  // Only non-null handles are recorded here.
  std::vector<void*> destroyed;

  // With createFails nothing is recorded and null is returned. Otherwise the handle is the address
  // of a new int whose value is its index in handles_; only the address serves as the handle.
  Handle create() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (createFails) return nullptr;
    handles_.push_back(std::make_unique<int>(static_cast<int>(handles_.size())));
    created.push_back(handles_.back().get());
    return handles_.back().get();
  }

  // The call is recorded even when the scripted outcome is a failure; a failure's text goes into
  // err.
  int32_t load(Handle engine, const std::string& modelPath, bool useGPU, int32_t nCtx, int32_t nThreads, char* err,
               int32_t errLen) override {
    std::lock_guard<std::mutex> guard(mutex_);
    loads.push_back({engine, modelPath, useGPU, nCtx, nThreads, errLen});
    return answer(next(loadOutcomes), nullptr, 0, err, errLen);
  }

  int32_t complete(Handle engine, const std::vector<PromptPart>& prompt, int32_t nPredict, char* out, int32_t outLen,
                   char* err, int32_t errLen) override {
    std::lock_guard<std::mutex> guard(mutex_);
    completions.push_back({engine, prompt, nPredict, outLen, errLen, threads_});
    // A null engine fails with a fixed message and does not use up a scripted outcome, though the
    // call is still recorded.
    return engine ? answer(next(completeOutcomes), out, outLen, err, errLen)
                  : answer({false, "engine not loaded"}, out, outLen, err, errLen);
  }

  // A null engine or a count below 1 returns 0 and leaves the recorded count as it was.
  int32_t setThreads(Handle engine, int32_t nThreads) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!engine || nThreads < 1) return 0;
    threads_ = nThreads;
    return 1;
  }

  void destroy(Handle engine) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (engine) destroyed.push_back(engine);
  }

private:
  // The queue must hold at least one outcome. It pops only while more than one remains, so {fail,
  // ok} answers fail once and then ok forever.
  static Outcome next(std::deque<Outcome>& outcomes) {
    Outcome outcome = outcomes.front();
    if (outcomes.size() > 1) outcomes.pop_front();
    return outcome;
  }

  // Success text goes to out and failure text to err. snprintf writes at most length − 1
  // characters plus a terminator; with a null buffer or a length of 0 or less nothing is written.
  // The 1 or 0 returned is the bridge's result.
  static int32_t answer(const Outcome& outcome, char* out, int32_t outLen, char* err, int32_t errLen) {
    char* buffer = outcome.ok ? out : err;
    const int32_t length = outcome.ok ? outLen : errLen;
    if (buffer && length > 0) std::snprintf(buffer, static_cast<std::size_t>(length), "%s", outcome.text.c_str());
    return outcome.ok ? 1 : 0;
  }

  std::mutex mutex_;
  // Owns every handle's int, so no address is reused while the bridge lives, even after destroy.
  std::vector<std::unique_ptr<int>> handles_;
  // Stays 0 until a setThreads call succeeds.
  int32_t threads_ = 0;
};

}  // namespace tolvane::test
