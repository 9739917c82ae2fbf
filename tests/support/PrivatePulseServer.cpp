/*
 * Runs a PulseAudio daemon of the test's own in a fresh temporary folder, from a generated config.
 * The process's PULSE_SERVER points at its socket, and the daemon's pipe source serves as the
 * microphone. The constructor goes step by step: check the tools, create the folder, write the
 * config, fork and exec the daemon, set the variable, wait for the socket and pipe, open the pipe,
 * then query the server. Any failed step records why_ and leaves available_ false. The destructor
 * undoes whatever steps were reached. feedMicrophone and pactl depend on the pipe descriptor and
 * the variable the constructor sets.
 */
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/TimeLimit.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane::test {

namespace fs = std::filesystem;

namespace {

// `command -v` exits with status zero only when the shell finds the program, so a zero from
// std::system means it is on PATH.
bool onPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

PrivatePulseServer::PrivatePulseServer() {
  if (!onPath("pulseaudio") || !onPath("pactl")) {
    why_ = "pulseaudio is not installed (scripts/setup installs it)";
    return;
  }
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a mutable,
  // null-terminated buffer.
  std::string pattern = (fs::temp_directory_path() / "pulse-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    why_ = "cannot create a folder for the sound server";
    return;
  }
  folder_ = name.data();
  const fs::path socket = folder_ / "native";
  const fs::path fifo = folder_ / "mic.fifo";
  {
    // The inner scope closes and flushes the stream before the daemon reads the file.
    std::ofstream config(folder_ / "server.pa");
    config << "load-module module-native-protocol-unix socket=" << socket.string() << " auth-anonymous=1\n"
           << "load-module module-null-sink sink_name=testsink\n"
           << "load-module module-pipe-source source_name=testmic file=" << fifo.string()
           << " format=s16le rate=" << kMicRate << " channels=" << kMicChannels << "\n"
           << "set-default-source testmic\n"
           << "set-default-sink testsink\n";
  }

  // Taken before fork: if the parent dies before prctl takes effect, getppid() in the child no
  // longer matches and the child exits.
  const pid_t parent = getpid();
  daemon_ = fork();
  if (daemon_ == 0) {
    // A test aborted by a sanitizer report runs no destructor: the server ends
    // with the thread that started it instead of running on forever.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    // These variables send the daemon's runtime and home files into the private folder.
    setenv("HOME", folder_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", (folder_ / "runtime").c_str(), 1);
    // When the log cannot be opened, the daemon keeps the inherited stdout and stderr.
    const int log = ::open((folder_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    const std::string config = (folder_ / "server.pa").string();
    execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
           "-F", config.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails; _exit skips the copied parent's destructors and atexit
    // handlers.
    _exit(127);
  }

  // Saved so that the destructor restores it, or unsets the variable when there was none.
  if (const char* previous = std::getenv("PULSE_SERVER")) previousServer_ = previous;
  setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);

  // Wait for the socket and the pipe the source creates (bounded).
  const auto limit = std::chrono::steady_clock::now() + timeLimit(std::chrono::seconds(5));
  while (!(fs::exists(socket) && fs::exists(fifo)) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (!fs::exists(socket) || !fs::exists(fifo)) {
    why_ = "the private sound server did not start";
    return;
  }
  // Open the pipe for writing; the server holds its read end.
  micFd_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (micFd_ < 0) {
    why_ = "cannot open the microphone pipe";
    return;
  }
  // pactl reaches the daemon through the PULSE_SERVER just set, so this default source shows the
  // answer comes from this daemon.
  if (pactl("info").find("Default Source: testmic") == std::string::npos) {
    why_ = "the private sound server does not answer";
    return;
  }
  available_ = true;
}

PrivatePulseServer::~PrivatePulseServer() {
  if (micFd_ >= 0) ::close(micFd_);
  if (daemon_ > 0) {
    // SIGTERM first, then waitpid reaps the daemon so that no zombie remains.
    kill(daemon_, SIGTERM);
    int status = 0;
    waitpid(daemon_, &status, 0);
  }
  if (previousServer_)
    setenv("PULSE_SERVER", previousServer_->c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void PrivatePulseServer::feedMicrophone(std::span<const std::int16_t> interleaved) {
  const auto* data = reinterpret_cast<const char*>(interleaved.data());
  std::size_t left = interleaved.size_bytes();
  // write may accept only part of the buffer. For example, 1024 stereo frames are 4096 bytes; if
  // 3000 are written, the next call writes 1096.
  while (left > 0) {
    const ssize_t n = ::write(micFd_, data, left);
    if (n <= 0) throw std::runtime_error("cannot write to the microphone pipe");
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string PrivatePulseServer::pactl(const std::string& arguments) const {
  const std::string command = "pactl " + arguments + " 2>&1";
  // pclose as deleter closes and waits for the command on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) output += buffer.data();
  return output;
}

}  // namespace tolvane::test
