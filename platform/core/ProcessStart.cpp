#include "platform/core/ProcessStart.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// Seconds since the epoch at which the system booted ("btime" of /proc/stat).
std::optional<long long> bootTime() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.rfind("btime ", 0) == 0) {
      try {
        return std::stoll(line.substr(6));
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

// Clock ticks from boot to the start of this process: field 22 of
// /proc/self/stat, counted after the command name, which may hold spaces and
// parentheses and so ends at the last ')'.
std::optional<unsigned long long> startTicks() {
  std::ifstream file("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int index = 3; index <= 22; ++index) {
    if (!(fields >> field)) return std::nullopt;
  }
  try {
    return std::stoull(field);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> processStartTime() {
  const std::optional<long long> boot = bootTime();
  const std::optional<unsigned long long> ticks = startTicks();
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (!boot || !ticks || perSecond <= 0) return std::nullopt;
  const long long seconds = *boot + static_cast<long long>(*ticks / static_cast<unsigned long long>(perSecond));
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

}  // namespace platform
