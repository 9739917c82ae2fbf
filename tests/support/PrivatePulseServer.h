#pragma once
// A PulseAudio daemon of the test's own: a null output "testsink" and an input
// "testmic" fed from a pipe, on a private socket. The process's PULSE_SERVER
// points at it while the object lives.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace tolvane::test {

class PrivatePulseServer {
public:
  static constexpr int kMicRate = 44100;
  static constexpr int kMicChannels = 2;

  // Starts the daemon; available() is false (with the reason in why()) when
  // the daemon is not installed or does not come up.
  PrivatePulseServer();
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  bool available() const { return available_; }
  const std::string& why() const { return why_; }

  // Writes interleaved 16-bit stereo frames at kMicRate into the microphone.
  // The source delivers them as fast as they are written.
  void feedMicrophone(std::span<const std::int16_t> interleaved);

  // Runs `pactl <arguments>` against this server and returns its output.
  std::string pactl(const std::string& arguments) const;

private:
  std::filesystem::path folder_;
  pid_t daemon_ = -1;
  int micFd_ = -1;
  bool available_ = false;
  std::string why_;
  std::optional<std::string> previousServer_;
};

}  // namespace tolvane::test
