// Model-file download throughput over loopback: the package's resumable
// FileDownloader (partial file, validator, checks, stall watchdog) against the
// curl command-line tool fetching the same file from the same server in the
// same run. Counters: our MB/s, curl's MB/s, their ratio (goal ≥ 0.9), and
// how far resident memory grew during our transfer (flat in file size: the
// body is never held in memory).

#include "TessaroAudio/Shared/Download/FileDownloader.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "tests/support/FakeHub.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A 1 MiB block repeated: the server holds no more than that for any size.
const std::string& block() {
  static const std::string bytes = [] {
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + 7) % 251);
    return data;
  }();
  return bytes;
}

void fill(std::uint64_t offset, std::span<char> out) {
  const auto& source = block();
  size_t done = 0;
  while (done < out.size()) {
    size_t at = static_cast<size_t>((offset + done) % source.size());
    size_t count = std::min(out.size() - done, source.size() - at);
    std::memcpy(out.data() + done, source.data() + at, count);
    done += count;
  }
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double runCurl(const std::string& url, const fs::path& output) {
  std::string out = output.string();
  const char* argv[] = {"curl", "-s", "-f", "-o", out.c_str(), url.c_str(), nullptr};
  pid_t pid = 0;
  auto started = Clock::now();
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_DownloadAgainstCurl(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) << 20;
  tolvane::test::FakeHub hub;
  tolvane::test::FakeHub::File file;
  file.generatedSize = size;
  file.generator = fill;
  file.etag = "bench";
  hub.addFile("bench/repo", "model.bin", file);
  tessaro::ModelRegistry::setBaseURL(hub.baseUrl());
  const fs::path folder = fs::temp_directory_path() / ("tolvane-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string url = hub.baseUrl() + tolvane::test::FakeHub::filePath("bench/repo", "model.bin");
  // One untimed transfer first: one-time set-up (the server's block, the
  // transport, the watchdog thread) is not growth with file size.
  tessaro::FileDownloader::ensure({"model.bin", static_cast<std::int64_t>(size)}, "bench/repo", folder / "ours.bin",
                                  false, tessaro::DownloadConfig::defaultConfig(), std::nullopt, {});

  // Both writers start from the same state: no earlier file still being
  // written back to disk (the second of two back-to-back writers otherwise
  // pays for the first one's writeback), and they take turns going first.
  auto settle = [&](const char* next) {
    fs::remove(folder / next);
    ::sync();
  };
  double ours = 0, curl = 0;
  long growth = 0;
  int round = 0;
  for (auto _ : state) {
    double oursSeconds = 0, curlSeconds = 0;
    long before = 0, peak = 0;
    auto runOurs = [&] {
      settle("ours.bin");
      before = peak = residentKiB();
      std::int64_t nextSample = 0;
      auto started = Clock::now();
      tessaro::FileDownloader::ensure(
          {"model.bin", static_cast<std::int64_t>(size)}, "bench/repo", folder / "ours.bin", false,
          tessaro::DownloadConfig::defaultConfig(), std::nullopt, [&](std::int64_t written, std::int64_t) {
            if (written < nextSample) return;
            nextSample = written + (8 << 20);
            peak = std::max(peak, residentKiB());
          });
      oursSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    };
    auto runTool = [&] {
      settle("curl.bin");
      curlSeconds = runCurl(url, folder / "curl.bin");
    };
    if (round++ % 2 == 0) {
      runOurs();
      runTool();
    } else {
      runTool();
      runOurs();
    }
    if (curlSeconds <= 0 || !fs::exists(folder / "curl.bin") || fs::file_size(folder / "curl.bin") != size ||
        fs::file_size(folder / "ours.bin") != size) {
      state.SkipWithError("a download failed");
      break;
    }
    state.SetIterationTime(oursSeconds);
    ours += oursSeconds;
    curl += curlSeconds;
    growth = std::max(growth, peak - before);
  }
  fs::remove_all(folder);
  tessaro::ModelRegistry::setBaseURL(std::nullopt);
  const double megabytes = static_cast<double>(size) / 1e6 * static_cast<double>(state.iterations());
  if (ours > 0 && curl > 0) {
    state.counters["ours_MBps"] = megabytes / ours;
    state.counters["curl_MBps"] = megabytes / curl;
    state.counters["ratio"] = curl / ours;
  }
  state.counters["rss_growth_KiB"] = static_cast<double>(growth);
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

}  // namespace

BENCHMARK(BM_DownloadAgainstCurl)->Arg(32)->Arg(256)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
