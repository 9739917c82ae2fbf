#pragma once
// Benchmark inputs too large for the repository or the test build: written
// into build/bench-data by one of our generators on a benchmark's first run,
// and kept for the next.

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tolvane::bench {

// The folder of the running benchmark program (build/bin).
inline std::filesystem::path binFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// build/bench-data/`name`, written first by `generator` (a program beside
// this one) with `arguments` followed by the file's path when it is not there
// yet. Throws when the generator fails.
inline std::filesystem::path generatedBenchData(const std::string& name, const std::string& generator,
                                                std::vector<std::string> arguments) {
  const std::filesystem::path file = binFolder().parent_path() / "bench-data" / name;
  if (std::filesystem::exists(file)) return file;
  std::filesystem::create_directories(file.parent_path());
  const std::string program = (binFolder() / generator).string();
  arguments.insert(arguments.begin(), program);
  arguments.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cannot generate " + file.string() + " with " + program);
  }
  return file;
}

}  // namespace tolvane::bench
