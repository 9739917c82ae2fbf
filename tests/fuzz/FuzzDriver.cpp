// The fuzz targets' own runner where libFuzzer is not available: runs every
// input of the given corpus folders (or files), then deterministic mutations
// of them, through LLVMFuzzerTestOneInput. It understands the libFuzzer flags
// the project uses, so scripts and CTest call both runners the same way:
//
//   -runs=N            stop after N inputs in all (seeds included)
//   -max_total_time=S  stop after S seconds
//   -seed=N            the mutation sequence (default 1)
//   -artifact_prefix=P where the input that crashed the target is written
//
// Other "-name=value" flags are accepted and ignored. No coverage guides the
// mutations: this runner finds shallow faults and keeps every seed passing;
// the long runs belong to libFuzzer (scripts/fuzz).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t maxInputSize = 64 * 1024;

// The input being run, kept where a crash handler can write it out. Never
// destroyed: a report at exit (a leak) must not find it freed; it is written
// only while an input runs.
Bytes& current = *new Bytes;
std::string& crashFile = *new std::string("crash-input");
volatile bool running = false;

void writeCurrentInput() {
  if (!running) return;
  const int fd = ::open(crashFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < current.size()) {
    const ssize_t n = ::write(fd, current.data() + done, current.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  static const char note[] = "fuzz driver: the failing input is in the file named by -artifact_prefix (crash-input)\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, note, sizeof note - 1);
}

void onFatalSignal(int signal) {
  writeCurrentInput();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

Bytes readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> loadCorpus(const std::vector<std::string>& places) {
  std::vector<fs::path> files;
  for (const auto& place : places) {
    if (fs::is_directory(place)) {
      for (const auto& entry : fs::recursive_directory_iterator(place))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (fs::is_regular_file(place)) {
      files.emplace_back(place);
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Bytes> corpus;
  for (const auto& file : files) corpus.push_back(readFile(file));
  if (corpus.empty()) corpus.emplace_back();
  return corpus;
}

// Values that often sit at the edges of what a reader checks.
constexpr std::uint64_t interesting[] = {0,          1,          0x7f,       0x80,       0xff,
                                         0x7fff,     0x8000,     0xffff,     0x7fffffff, 0x80000000,
                                         0xffffffff, 0x7fffffffffffffffULL, 0xffffffffffffffffULL};

class Mutator {
public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  Bytes mutate(const std::vector<Bytes>& corpus) {
    Bytes input = corpus[below(corpus.size())];
    const std::size_t steps = 1 + below(4);
    for (std::size_t i = 0; i < steps; ++i) step(input, corpus);
    if (input.size() > maxInputSize) input.resize(maxInputSize);
    return input;
  }

private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

  void step(Bytes& input, const std::vector<Bytes>& corpus) {
    const std::size_t at = below(input.size() + 1);
    switch (below(9)) {
      case 0:  // flip a bit
        if (!input.empty()) input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1:  // set a byte
        if (!input.empty()) input[below(input.size())] = static_cast<std::uint8_t>(random_());
        break;
      case 2: {  // erase a run
        if (input.empty()) break;
        const std::size_t from = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - from, 16));
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(from),
                    input.begin() + static_cast<std::ptrdiff_t>(from + count));
        break;
      }
      case 3: {  // insert random bytes
        const std::size_t count = 1 + below(8);
        Bytes extra(count);
        for (auto& b : extra) b = static_cast<std::uint8_t>(random_());
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
        break;
      }
      case 4: {  // duplicate a run
        if (input.empty()) break;
        const std::size_t from = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - from, 64));
        const Bytes run(input.begin() + static_cast<std::ptrdiff_t>(from),
                        input.begin() + static_cast<std::ptrdiff_t>(from + count));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        break;
      }
      case 5: {  // overwrite with an edge value, little- or big-endian
        const std::uint64_t value = interesting[below(std::size(interesting))];
        const std::size_t width = std::size_t{1} << below(4);
        if (input.size() < width) break;
        const std::size_t from = below(input.size() - width + 1);
        const bool big = below(2) == 1;
        for (std::size_t i = 0; i < width; ++i)
          input[from + i] = static_cast<std::uint8_t>(value >> (8 * (big ? width - 1 - i : i)));
        break;
      }
      case 6: {  // write an edge value as decimal text
        const std::uint64_t value = interesting[below(std::size(interesting))];
        std::string text = std::to_string(value);
        if (below(2) == 1) text.insert(text.begin(), '-');
        if (below(4) == 0) text += "e" + std::to_string(below(500));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), text.begin(), text.end());
        break;
      }
      case 7: {  // splice in part of another input
        const Bytes& other = corpus[below(corpus.size())];
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        const std::size_t count = 1 + below(other.size() - from);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + count));
        break;
      }
      default:  // cut the end off
        input.resize(below(input.size() + 1));
        break;
    }
  }

  std::mt19937_64 random_;
};

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::uint64_t runs = 0;
  double seconds = 0;
  std::uint64_t seed = 1;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0) {
      runs = std::strtoull(arg.c_str() + 6, nullptr, 10);
    } else if (arg.rfind("-max_total_time=", 0) == 0) {
      seconds = std::strtod(arg.c_str() + 16, nullptr);
    } else if (arg.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(arg.c_str() + 6, nullptr, 10);
    } else if (arg.rfind("-artifact_prefix=", 0) == 0) {
      crashFile = arg.substr(17) + "crash-input";
    } else if (arg.rfind("-", 0) != 0) {
      places.push_back(arg);
    }
  }
  if (runs == 0 && seconds <= 0) runs = 1000;

  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, onFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeCurrentInput);

  const std::vector<Bytes> corpus = loadCorpus(places);
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  const auto budgetLeft = [&](std::uint64_t done) {
    if (runs != 0 && done >= runs) return false;
    return seconds <= 0 || elapsed() < seconds;
  };

  std::uint64_t done = 0;
  for (const Bytes& input : corpus) {
    if (!budgetLeft(done)) break;
    current = input;
    running = true;
    LLVMFuzzerTestOneInput(current.data(), current.size());
    running = false;
    ++done;
  }
  Mutator mutator(seed);
  while (budgetLeft(done)) {
    current = mutator.mutate(corpus);
    running = true;
    LLVMFuzzerTestOneInput(current.data(), current.size());
    running = false;
    ++done;
  }
  const double took = elapsed();
  std::printf("fuzz driver: %llu inputs (%zu seeds) in %.1f s, %.0f exec/s, no failure\n",
              static_cast<unsigned long long>(done), corpus.size(), took, took > 0 ? done / took : 0.0);
  return 0;
}
