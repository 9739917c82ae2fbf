// What a user waits for: from releasing the trigger key to the text typed
// into the focused application, on a desktop of the benchmark's own. The
// real application binary runs on a private Xvfb with a private PulseAudio
// whose microphone plays espeak-ng speech cut to 5 s; the benchmark holds the
// trigger through XTEST while the speech plays, and its own X client (a Qt
// line edit with the keyboard focus) must receive what the model says. The
// time of an iteration runs from just before the release is sent to the
// moment the line edit holds the whole text. Settings are a new user's:
// Parakeet, with the live transcript's drafts running while the key is held,
// so that a draft is usually under way when the key is released.
//
// Parakeet runs the generated model with an encoder of real size
// (build/bench-data/ggml-parakeet-encoder-size-<type>.bin, written by
// bench_ParakeetEngine on its first run), installed under the store's name
// for its weight type; it says "hello world" whatever the audio. The
// application computes with as many threads as the processors it may run
// on, at most 4: pin the program (taskset -c 4-5 for 2 threads, 4-7 for 4);
// counter "threads" says how many it had. TOLVANE_BENCH_APPLICATION may
// name another build's tolvane-voice to run instead of the one beside this
// program (an earlier tree's, for figures before and after in one run);
// TOLVANE_BENCH_APPLICATION_LOG may name a file to which the application's
// log of each run is appended.
//
// Arguments: the weight type (0 q8_0, the default file; 1 q4_0) and the
// load: 0 leaves the processors to the application; 1 keeps every processor
// the program may run on but the first busy with a looping process of its
// own (BusyProcessors.h) while the key is held and after its release, as a desktop's other programs load
// them (a build, a game, a browser's video). Counters, over the dictations
// of a run: "best_ms", "mean_ms" and "slowest_ms" from release to text;
// "busy_loops" how many processors the load kept busy; "recording_s" the
// length of the last recording the application kept; "error_lines" the lines
// the application logged at error level or worse, none when every dictation
// worked (drafts voided by the release included).
//
// Needs Xvfb, xdotool, espeak-ng and PulseAudio (scripts/setup installs
// them); skips with the reason otherwise.

#include "app/Engines/ParakeetModel.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/RunningApplication.h"
#include "tests/support/SpokenFrames.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbServer.h"

#include "bench/support/BenchData.h"
#include "bench/support/BusyProcessors.h"
#include "bench/support/EngineTiming.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tolvane::bench::Clock;
using tolvane::bench::millisecondsSince;
using tolvane::test::runUntil;
using tolvane::test::TypingTarget;

constexpr std::array<const char*, 2> keyReleaseVariants = {"q8_0", "q4_0"};
constexpr double dictationSeconds = 5.0;
constexpr const char* typedText = "hello world";
constexpr const char* statePrefix = "[Tolvane Voice:Overlays] display: ";
// About seven seconds of espeak-ng speech, cut to the dictation's length.
constexpr const char* spokenText =
    "The quarterly report is due on Friday, so please send me your figures by Thursday afternoon at the latest.";


double lastRecordingSeconds(const fs::path& recordings) {
  fs::path newest;
  for (const auto& entry : fs::directory_iterator(recordings)) {
    if (newest.empty() || entry.last_write_time() > fs::last_write_time(newest)) newest = entry.path();
  }
  // 16 kHz mono 16-bit after a 44-byte header.
  return newest.empty() ? 0 : static_cast<double>(fs::file_size(newest) - 44) / (16000.0 * 2);
}

std::size_t errorLines(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("[error] ", 0) == 0 || line.rfind("[fault] ", 0) == 0;
  }));
}

void keepApplicationLog(const std::vector<std::string>& lines, const std::string& label) {
  const char* file = std::getenv("TOLVANE_BENCH_APPLICATION_LOG");
  if (file == nullptr) return;
  std::ofstream out(file, std::ios::app);
  out << "== tolvane-voice, " << label << "\n";
  for (const auto& line : lines) out << line << "\n";
}

void KeyReleaseToText(benchmark::State& state) {
  const std::string type = keyReleaseVariants.at(static_cast<std::size_t>(state.range(0)));
  const bool loaded = state.range(1) != 0;
  const fs::path model = tolvane::bench::binFolder().parent_path() / "bench-data" / ("ggml-parakeet-encoder-size-" + type + ".bin");
  if (!fs::exists(model)) {
    state.SkipWithError((model.string() + " is missing: run bench_ParakeetEngine first").c_str());
    return;
  }
  tolvane::test::PrivateHome home;
  tolvane::test::TemporaryFolder scratch;
  tolvane::test::XvfbServer xvfb;
  if (!xvfb.running()) return state.SkipWithError(xvfb.problem().c_str());
  for (const char* program : {"xdotool", "espeak-ng"}) {
    if (tolvane::test::XvfbServer::findProgram(program).empty()) {
      return state.SkipWithError((std::string(program) + " is not installed (scripts/setup installs it)").c_str());
    }
  }
  tolvane::test::PrivatePulseServer pulse;
  if (!pulse.available()) return state.SkipWithError(("no private PulseAudio: " + pulse.why()).c_str());

  // A link, not a copy: the file is large and the application only reads it.
  const fs::path models = fs::path(std::getenv("XDG_DATA_HOME")) / "Tolvane Voice" / "models";
  fs::create_directories(models);
  fs::create_symlink(model, models / ("ggml-parakeet-tdt-0.6b-v3-" + type + ".bin"));

  auto [frames, seconds] = tolvane::test::spokenFrames(scratch.path(), spokenText);
  const auto wanted = static_cast<std::size_t>(dictationSeconds * tolvane::test::PrivatePulseServer::kMicRate) *
                      tolvane::test::PrivatePulseServer::kMicChannels;
  if (seconds < dictationSeconds) return state.SkipWithError("espeak-ng said less than the dictation's length");
  frames.resize(wanted);

  TypingTarget target(xvfb.display(), "bench_KeyReleaseToText");
  QLineEdit& edit = target.edit();
  if (!runUntil([&] { return target.focused(); }, 10s)) {
    return state.SkipWithError("the line edit got no keyboard focus");
  }

  const char* other = std::getenv("TOLVANE_BENCH_APPLICATION");
  tolvane::test::RunningApplication application(other ? fs::path(other) : tolvane::bench::binFolder() / "tolvane-voice",
                                                xvfb.display());
  if (!application.started()) return state.SkipWithError("cannot start tolvane-voice");
  if (!runUntil([&] { return application.logged("warm-up window dismissed"); }, 300s)) {
    return state.SkipWithError("the model did not warm up");
  }

  const std::string idle = std::string(statePrefix) + "Idle";
  // Started once the model has warmed up: a user's other programs do not
  // wait for the application's start either.
  std::unique_ptr<tolvane::bench::BusyProcessors> load;
  if (loaded) load = std::make_unique<tolvane::bench::BusyProcessors>();
  double best = 1e300;
  double slowest = 0;
  double total = 0;
  for (auto _ : state) {
    const std::size_t idleBefore = application.count(idle);
    const std::size_t listeningBefore = application.count(std::string(statePrefix) + "Tolvane Listening…");
    edit.clear();
    if (xvfb.run({"xdotool", "keydown", "Control_R"}) != 0 ||
        !runUntil([&] { return application.count(std::string(statePrefix) + "Tolvane Listening…") > listeningBefore; },
                  20s)) {
      return state.SkipWithError("the trigger did not start listening");
    }
    pulse.feedMicrophone(frames);
    runUntil([] { return false; }, std::chrono::milliseconds(static_cast<long>(dictationSeconds * 1000)));
    const auto released = Clock::now();
    if (xvfb.run({"xdotool", "keyup", "Control_R"}) != 0) return state.SkipWithError("cannot release the trigger");
    // A dictation after another may be typed with a space before it.
    if (!runUntil([&] { return edit.text().trimmed().toStdString() == typedText; }, 120s)) {
      return state.SkipWithError(("typed \"" + edit.text().toStdString() + "\" instead of the phrase").c_str());
    }
    const double once = millisecondsSince(released);
    best = std::min(best, once);
    slowest = std::max(slowest, once);
    total += once;
    state.SetIterationTime(once / 1000.0);
    if (!runUntil([&] { return application.count(idle) > idleBefore; }, 20s)) {
      return state.SkipWithError("the dictation did not end");
    }
  }
  state.counters["best_ms"] = best;
  state.counters["mean_ms"] = total / static_cast<double>(state.iterations());
  state.counters["slowest_ms"] = slowest;
  state.counters["busy_loops"] = load ? static_cast<double>(load->count()) : 0;
  state.counters["threads"] = tolvane::ParakeetModel::defaultThreads();
  state.counters["recording_s"] = lastRecordingSeconds(fs::path(std::getenv("XDG_DATA_HOME")) / "Tolvane Voice" / "recordings");
  const std::string label = type + (loaded ? ", loaded" : ", quiet");
  state.SetLabel(label);
  load.reset();
  application.terminate();
  const auto lines = application.lines();
  state.counters["error_lines"] = static_cast<double>(errorLines(lines));
  keepApplicationLog(lines, label);
}

}  // namespace

BENCHMARK(KeyReleaseToText)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(keyReleaseVariants.size()) - 1, 1), {0, 1}})
    ->ArgNames({"variant", "load"})
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
