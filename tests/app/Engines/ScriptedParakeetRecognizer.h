#pragma once
// A Parakeet engine over the speech package's real recognizer and a scripted
// model set that turns tokenRecording() audio into "Hello world" (or its
// Cyrillic counterpart under a Cyrillic language hint). The loader and the
// preprocessor can be held at a gate, so that tests decide exactly when a
// loading or a recognition ends.

#include "app/Engines/ParakeetEngine.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelVersion.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tolvane::test {

// Holds every caller of pass() until open(), or until the caller's
// cancellation fires (then pass() throws platform::CancellationError).
class Gate {
public:
  ~Gate() { open(); }

  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  void pass(const platform::CancellationToken& cancellation = {}) {
    bool cancelled = false;
    auto registration = cancellation.onCancel([&] {
      std::lock_guard lock(mutex_);
      cancelled = true;
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || cancelled; });
    if (!open_) throw platform::CancellationError();
  }

  // Waits (at most 20 s, as a guard against a hang) until `count` callers
  // in total have reached the gate.
  bool waitForArrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return arrivals_ >= count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int arrivals_ = 0;
};

inline const tessaro::TokenVocabulary& helloWorldVocabulary() {
  // Each token's second candidate (id + 100) is its Cyrillic counterpart.
  static const tessaro::TokenVocabulary vocabulary{{5, "\u2581Hel"},
                                                   {6, "lo"},
                                                   {7, "\u2581world"},
                                                   {105, "\u2581\u041f\u0440\u0438"},
                                                   {106, "\u0432\u0435\u0442"},
                                                   {107, "\u2581\u043c\u0438\u0440"}};
  return vocabulary;
}

inline const std::string helloWorldText = "Hello world";
inline const std::string helloWorldCyrillic = "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440";

// One second of audio that the scripted set reads as "Hello world".
using tessaro::test::helloWorldRecording;

// The scripted v3 set, a loader over it that counts its runs, and the gates.
class ScriptedParakeetRecognizer {
public:
  ScriptedParakeetRecognizer() {
    static std::atomic<int> counter{0};
    tessaro::test::ParakeetScriptOptions options;
    options.hiddenSize = tessaro::encoderHiddenSize(tessaro::AsrModelVersion::v3);
    options.blankId = tessaro::blankId(tessaro::AsrModelVersion::v3);
    options.recordPreprocessorInputs = false;
    scripts = tessaro::test::registerScriptedParakeet("parakeet-engine-" + std::to_string(counter++), options);
    // Every recognition passes the preprocessor gate first.
    platform::ml::ScriptedModel preprocessor = scripts.preprocessor->model();
    preprocessor.predict = [original = preprocessor.predict, gate = recognitionGate](const platform::ml::ScriptedCall& call) {
      gate->pass();
      return original(call);
    };
    scripts.preprocessor = platform::ml::ScriptedModels::registerScript(scripts.prefix + "-preprocessor", preprocessor);
  }

  // The loader holds what it uses by shared pointer, so that a loading still
  // running when a failed test ends touches nothing that is gone.
  ParakeetEngine::Loader loader() {
    return [control = control, gate = loadGate, scripts = scripts](const tessaro::DownloadProgressHandler& progress,
                                                                   const platform::CancellationToken& cancellation) {
      ++control->loads;
      for (double fraction : control->reportedFractions) progress({fraction, tessaro::DownloadPhase::listing()});
      gate->pass(cancellation);
      if (control->failLoading) throw std::runtime_error("The model set could not be loaded.");
      auto manager = std::make_shared<tessaro::AsrManager>();
      // Loaded by name at each loading: a script registered again in between
      // is what the new set computes with.
      manager->loadModels(
          tessaro::test::makeScriptedAsrModels(scripts, tessaro::AsrModelVersion::v3, helloWorldVocabulary()));
      return manager;
    };
  }

  std::shared_ptr<ParakeetEngine> engine() { return ParakeetEngine::create({loader(), {}}); }

  tessaro::test::ScriptedParakeet scripts;
  std::shared_ptr<Gate> loadGate = std::make_shared<Gate>();
  std::shared_ptr<Gate> recognitionGate = std::make_shared<Gate>();
  struct LoaderControl {
    std::atomic<int> loads{0};
    std::atomic<bool> failLoading{false};
    // Reported through the progress handler before the load gate.
    std::vector<double> reportedFractions;
  };
  std::shared_ptr<LoaderControl> control = std::make_shared<LoaderControl>();
  std::atomic<int>& loads = control->loads;
  std::atomic<bool>& failLoading = control->failLoading;
  std::vector<double>& reportedFractions = control->reportedFractions;
};

}  // namespace tolvane::test
