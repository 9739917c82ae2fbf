#pragma once
// A Parakeet engine over the real parakeet library and the generated model
// (tools/gen_parakeet_model), which says "hello world" to any audio. The
// loader and each recognition can be held at a gate, and every step of a
// recognition (each time the library asks whether to stop) can be held too,
// so that tests decide exactly when a loading, a recognition or a step ends.

#include "app/Engines/ParakeetEngine.h"
#include "app/Engines/ParakeetModel.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeLimit.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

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
    return changed_.wait_for(lock, timeLimit(std::chrono::seconds(20)), [&] { return arrivals_ >= count; });
  }

  int arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int arrivals_ = 0;
};

inline const std::string helloWorldText = "hello world";
// What the generated model's text becomes under a Cyrillic language hint.
inline const std::string helloWorldCyrillic = "\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440";

inline std::filesystem::path generatedParakeetModel() {
  return testDataFolder() / "models" / "ggml-parakeet-hello.bin";
}

// The generated model whose first word follows the audio's onset ("hello
// world" louder, "the world" quieter than the rest) and whose decoder,
// started from an earlier recognition's memory, says nothing.
inline std::filesystem::path generatedParakeetOnsetModel() {
  return testDataFolder() / "models" / "ggml-parakeet-onset.bin";
}

// The generated model whose encoder takes most of a recognition's time; it
// says "hello world".
inline std::filesystem::path generatedParakeetHeavyEncoderModel() {
  return testDataFolder() / "models" / "ggml-parakeet-heavy.bin";
}

// `seconds` of a 440 Hz tone at half scale: speech enough for any test model.
inline std::vector<float> helloWorldRecording(double seconds = 1.0) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 16000));
  return samples;
}

// The real model behind two gates: one before each recognition, one at each
// step of it.
class GatedRecognizer final : public ParakeetRecognizer {
public:
  GatedRecognizer(std::shared_ptr<const ParakeetRecognizer> inner, std::shared_ptr<Gate> recognitionGate,
                  std::shared_ptr<Gate> stepGate)
      : inner_(std::move(inner)), recognitionGate_(std::move(recognitionGate)), stepGate_(std::move(stepGate)) {}

  std::string transcribe(const std::vector<float>& samples, std::optional<tessaro::Language> language,
                         const AbortCheck& abort) const override {
    recognitionGate_->pass();
    return inner_->transcribe(samples, language, [this, &abort] {
      stepGate_->pass();
      return abort && abort();
    });
  }

private:
  std::shared_ptr<const ParakeetRecognizer> inner_;
  std::shared_ptr<Gate> recognitionGate_;
  std::shared_ptr<Gate> stepGate_;
};

// A loader over the generated model that counts its runs, and the gates.
class GeneratedParakeetRecognizer {
public:
  // The loader holds what it uses by shared pointer, so that a loading still
  // running when a failed test ends touches nothing that is gone.
  ParakeetEngine::Loader loader() {
    return [control = control, loadGate = loadGate, recognitionGate = recognitionGate, stepGate = stepGate](
               const ProgressCallback& progress, const platform::CancellationToken& cancellation) {
      ++control->loads;
      for (double fraction : control->reportedFractions) progress.report(fraction);
      loadGate->pass(cancellation);
      if (control->failLoading) throw std::runtime_error("The model could not be loaded.");
      // Two threads: test programs run side by side on small machines.
      return std::make_shared<GatedRecognizer>(ParakeetModel::load(control->modelFile, 2), recognitionGate,
                                               stepGate);
    };
  }

  std::shared_ptr<ParakeetEngine> engine() { return ParakeetEngine::create({loader(), {}}); }

  std::shared_ptr<Gate> loadGate = std::make_shared<Gate>();
  std::shared_ptr<Gate> recognitionGate = std::make_shared<Gate>();
  std::shared_ptr<Gate> stepGate = std::make_shared<Gate>();
  struct LoaderControl {
    std::atomic<int> loads{0};
    std::atomic<bool> failLoading{false};
    // Reported through the progress callback before the load gate.
    std::vector<double> reportedFractions;
    // Any of the generated models that say "hello world".
    std::filesystem::path modelFile = generatedParakeetModel();
  };
  std::shared_ptr<LoaderControl> control = std::make_shared<LoaderControl>();
  std::atomic<int>& loads = control->loads;
  std::atomic<bool>& failLoading = control->failLoading;
  std::vector<double>& reportedFractions = control->reportedFractions;
};

}  // namespace tolvane::test
