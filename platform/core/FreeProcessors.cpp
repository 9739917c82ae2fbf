/*
 * Turns the kernel's time counters into a count of free allowed processors. count() reads
 * /proc/stat, /proc/self/stat and the affinity mask, parse() sums them into a Reading, and
 * freeBetween() compares it with the previous Reading kept under the mutex. A failed reading drops
 * the stored one and answers allowedProcessors(), so the next good reading starts afresh.
 */
#include "platform/core/FreeProcessors.h"

#include "platform/core/Processors.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace platform {
namespace {

// An unreadable file gives an empty string, which parse rejects: no cpu lines are found, or no
// ')'.
std::string readFile(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<int> allowedNumbers() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> numbers;
  // When the mask cannot be read the list is empty, so no cpu line matches and parse returns
  // nothing.
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return numbers;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) numbers.push_back(cpu);
  }
  return numbers;
}

}  // namespace

std::optional<FreeProcessors::Reading> FreeProcessors::parse(std::string_view procStat, std::string_view selfStat,
                                                             const std::vector<int>& allowed,
                                                             std::chrono::steady_clock::time_point at) {
  Reading reading;
  reading.at = at;
  std::istringstream lines{std::string(procStat)};
  std::string line;
  while (std::getline(lines, line)) {
    // "cpuN user nice system idle iowait irq softirq steal ...": the
    // machine's sum ("cpu ") and the lines of other counters are skipped.
    if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] == ' ') continue;
    std::istringstream fields(line.substr(3));
    int number = -1;
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    // The first seven counters must all be there or the whole text is rejected; a missing steal
    // counter leaves steal at 0.
    if (!(fields >> number >> user >> nice >> system >> idle >> iowait >> irq >> softirq)) return std::nullopt;
    fields >> steal;
    // Processors outside the affinity mask are skipped, so busy and total cover only the
    // processors our threads can run on.
    if (std::find(allowed.begin(), allowed.end(), number) == allowed.end()) continue;
    // Steal counts as busy, because another program took the time; iowait counts with idle.
    const std::uint64_t busy = user + nice + system + irq + softirq + steal;
    reading.busy += busy;
    reading.total += busy + idle + iowait;
    ++reading.processors;
  }
  // The process's name, in parentheses, may hold spaces: the fields after it
  // are counted from its closing parenthesis; utime and stime are the 14th
  // and 15th fields of the line, the 12th and 13th after the name.
  const std::size_t name = selfStat.rfind(')');
  if (reading.processors == 0 || name == std::string_view::npos) return std::nullopt;
  std::istringstream fields{std::string(selfStat.substr(name + 1))};
  std::string field;
  for (int i = 0; i < 11; ++i) {
    if (!(fields >> field)) return std::nullopt;
  }
  std::uint64_t utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return std::nullopt;
  reading.own = utime + stime;
  return reading;
}

int FreeProcessors::freeBetween(const Reading& before, const Reading& after) {
  const int processors = after.processors;
  // A change in processor count, a total that did not grow, or a busy counter that went back all
  // make the interval unusable, and every processor then counts as free.
  if (processors <= 0 || before.processors != processors || after.total <= before.total || after.busy < before.busy) {
    return std::max(1, processors);
  }
  // Example: 4 processors whose total grew by 400 ticks give 100 ticks each; busy grew 250 and own
  // 100, so others is 150/100 = 1.5, and lround(2.5) gives 3.
  const double interval = static_cast<double>(after.total - before.total) / processors;
  const double own = after.own >= before.own ? static_cast<double>(after.own - before.own) : 0.0;
  const double others = std::max(0.0, static_cast<double>(after.busy - before.busy) - own) / interval;
  return std::clamp(static_cast<int>(std::lround(processors - others)), 1, processors);
}

FreeProcessors& FreeProcessors::shared() {
  static FreeProcessors processors;
  return processors;
}

int FreeProcessors::count() {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  // After a failed reading last_ is empty, so the next call reads /proc again at once.
  if (answer_ > 0 && last_ && now - last_->at < minimumInterval) return answer_;
  const std::optional<Reading> reading =
      parse(readFile("/proc/stat"), readFile("/proc/self/stat"), allowedNumbers(), now);
  if (!reading) {
    last_.reset();
    answer_ = allowedProcessors();
    return answer_;
  }
  // With no earlier reading, every allowed processor found counts as free; storing this reading
  // makes the next count measure from now.
  answer_ = last_ ? freeBetween(*last_, *reading) : reading->processors;
  last_ = reading;
  return answer_;
}

}  // namespace platform
