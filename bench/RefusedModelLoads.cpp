// The process's memory over repeated loads of a model file that the library
// refuses at its last weight, as when the application tries a damaged file
// again and again: every refusal must give back what the library allocated
// for the file, which is the buffer of all its weights.
//
// - Parakeet: ParakeetModel::load of the Parakeet benchmark's q8_0 model of
//   real size (build/bench-data/ggml-parakeet-encoder-size-q8_0.bin, about
//   0.65 GB, written by gen_parakeet_model on its first use) with the name of
//   its last weight changed.
// - Whisper: a ResidentContext loading the Whisper model of the
//   English base model's size (build/bench-data/ggml-base-size-phrase.bin,
//   about 150 MB, written when this program is built), last weight renamed.
// - VoiceActivity: VoiceActivityProbe::speechSeconds on a fresh probe over
//   the generated voice-activity model (build/test-data/models, 885 KB),
//   last weight renamed.
// The renamed copies are made in build/bench-data on first use.
//
// Each iteration is one refused load. Counters: "file_mb" = the file's size;
// "growth_mb_per_load" = the growth of the process's resident memory from
// after the first load (which brings in what any load keeps: the backends,
// the libraries' tables) to after the last, per load (goal: far below
// file_mb; a refusal that keeps the weights grows by about file_mb);
// "resident_mb" = the resident memory after the last load.

#include "app/Engines/ParakeetError.h"
#include "app/Engines/ParakeetModel.h"
#include "app/Engines/ResidentContext.h"
#include "app/Engines/VoiceActivityProbe.h"
#include "app/Engines/WhisperError.h"
#include "TessaroAudio/Shared/SystemInfo.h"

#include "bench/support/BenchData.h"
#include "bench/support/RecognitionBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// How far from the end of a file its last weight's name may start: the last
// weights of the three models are a bias of at most a few thousand floats.
constexpr std::streamoff lastWeightSpan = 1 << 20;

// A copy of `model` in build/bench-data (made when missing or older than the
// model) whose last weight, the last name ending in `lastWeight` in the file,
// has a name the library does not know: a file of sound layout that the
// library reads up to that weight.
fs::path withLastWeightRenamed(const fs::path& model, const std::string& lastWeight) {
  const fs::path refused =
      tolvane::bench::binFolder().parent_path() / "bench-data" / (model.stem().string() + "-refused.bin");
  if (fs::exists(refused) && fs::last_write_time(refused) >= fs::last_write_time(model)) return refused;
  fs::create_directories(refused.parent_path());
  const fs::path partial = refused.string() + ".partial";
  fs::copy_file(model, partial, fs::copy_options::overwrite_existing);
  std::fstream file(partial, std::ios::in | std::ios::out | std::ios::binary);
  const std::streamoff size = static_cast<std::streamoff>(fs::file_size(partial));
  const std::streamoff start = std::max<std::streamoff>(0, size - lastWeightSpan);
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  file.seekg(start);
  file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  const std::size_t at = tail.rfind(lastWeight);
  if (!file || at == std::string::npos) throw std::runtime_error("no weight " + lastWeight + " in " + model.string());
  file.seekp(start + static_cast<std::streamoff>(at + lastWeight.size() - 1));
  file.put('x');
  file.close();
  if (!file) throw std::runtime_error("cannot write " + partial.string());
  fs::rename(partial, refused);
  return refused;
}

double residentMB() {
  return static_cast<double>(tessaro::SystemInfo::currentResidentMemoryBytes().value_or(0)) / (1024.0 * 1024.0);
}

// Runs `loadRefused` once per iteration and sets the counters.
void measure(benchmark::State& state, const fs::path& file, const std::function<void()>& loadRefused) {
  double afterFirst = 0;
  double last = 0;
  bool first = true;
  for (auto _ : state) {
    loadRefused();
    last = residentMB();
    if (first) afterFirst = last;
    first = false;
  }
  const double loads = static_cast<double>(state.iterations());
  state.counters["file_mb"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
  state.counters["growth_mb_per_load"] = loads > 1 ? (last - afterFirst) / (loads - 1) : 0.0;
  state.counters["resident_mb"] = last;
}

void Parakeet(benchmark::State& state) {
  const fs::path model = tolvane::bench::generatedBenchData("ggml-parakeet-encoder-size-q8_0.bin", "gen_parakeet_model",
                                                            {"--encoder-size", "--type", "q8_0"});
  const fs::path refused = withLastWeightRenamed(model, "joint.joint_net.2.bias");
  measure(state, refused, [&] {
    try {
      tolvane::ParakeetModel::load(refused, 1);
      state.SkipWithError("the refused file loaded");
    } catch (const tolvane::ParakeetError& error) {
      if (error.kind() != tolvane::ParakeetError::Kind::loadFailed) state.SkipWithError(error.what());
    }
  });
}

void Whisper(benchmark::State& state) {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const fs::path model = tolvane::bench::binFolder().parent_path() / "bench-data" / "ggml-base-size-phrase.bin";
  const fs::path refused = withLastWeightRenamed(model, "mlp.2.bias");
  tolvane::ResidentContext context;
  measure(state, refused, [&] {
    try {
      context.withContext(refused.string(), false, [](whisper_context*) { return 0; });
      state.SkipWithError("the refused file loaded");
    } catch (const tolvane::WhisperError&) {
      // Refused, as it should be.
    }
  });
}

void VoiceActivity(benchmark::State& state) {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const fs::path model = tolvane::bench::binFolder().parent_path() / "test-data" / "models" / "ggml-silero-v5.1.2.bin";
  const fs::path refused = withLastWeightRenamed(model, "_model.decoder.decoder.2.bias");
  const std::vector<float> second(16000, 0.0f);
  measure(state, refused, [&] {
    if (tolvane::VoiceActivityProbe(1).speechSeconds(second, refused.string())) {
      state.SkipWithError("the refused file loaded");
    }
  });
}

}  // namespace

BENCHMARK(Parakeet)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(Whisper)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(VoiceActivity)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tolvane::bench::runRecognitionBenchmarks(argc, argv); }
