/*
 * Gathers host facts from uname, sysconf and text files under a given root, builds the one-line
 * summary, and logs it once per process through the shared SystemInfoReporter. readValue and
 * fieldOf read single-value and "key : value" files; kilobytes turns kB figures into bytes.
 * Resident memory is read from this process's own /proc status file, not under a root.
 */
#include "TessaroAudio/Shared/SystemInfo.h"

#include "TessaroAudio/Shared/AppLogger.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// The text of a small system file up to its first NUL and without trailing
// white space; nullopt when unreadable or empty.
std::optional<std::string> readValue(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads the whole file as bytes; text after the first NUL, such as a device-tree string's
  // terminator, is dropped next.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

// The value of the first "key : value" line whose key is `key`.
std::optional<std::string> fieldOf(const fs::path& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Only trailing blanks of the key are trimmed, so padded names like "model name\t: …" match.
    std::string name = line.substr(0, colon);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name != key) continue;
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    // The first line with a matching key decides: an empty value gives nullopt instead of
    // searching later lines.
    if (first == std::string::npos) return std::nullopt;
    value = value.substr(first);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// "1234 kB" → bytes.
std::optional<uint64_t> kilobytes(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  unsigned long long amount = 0;
  // %llu reads the leading number and ignores the " kB" suffix; "1234 kB" gives 1234 × 1024 =
  // 1263616.
  if (std::sscanf(value->c_str(), "%llu", &amount) != 1) return std::nullopt;
  return static_cast<uint64_t>(amount) * 1024u;
}

// Chosen at compile time, so it names the build's architecture, not the machine's.
constexpr const char* buildArchitecture() {
#if defined(__aarch64__)
  return "arm64";
#elif defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "i386";
#else
  return "unknown";
#endif
}

}  // namespace

SystemInfo::HostFacts SystemInfo::readHost(const fs::path& root) {
  HostFacts facts;
  struct utsname names {};
  facts.operatingSystem = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
  facts.architecture = buildArchitecture();
  facts.brandString = fieldOf(root / "proc/cpuinfo", "model name");
  facts.model = readValue(root / "sys/firmware/devicetree/base/model");
  // The firmware product name is used only when the device-tree model is missing or empty.
  if (!facts.model) facts.model = readValue(root / "sys/devices/virtual/dmi/id/product_name");
  facts.activeProcessors = sysconf(_SC_NPROCESSORS_ONLN);
  facts.processors = sysconf(_SC_NPROCESSORS_CONF);
  // MemTotal is preferred; pages × page size is the fallback, and physicalMemory stays 0 if both
  // fail.
  if (auto total = kilobytes(fieldOf(root / "proc/meminfo", "MemTotal"))) {
    facts.physicalMemory = *total;
  } else {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) facts.physicalMemory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  return facts;
}

std::string SystemInfo::summary(const HostFacts& facts) {
  const std::string chip = facts.brandString ? *facts.brandString : facts.model ? *facts.model : "UnknownChip";
  std::ostringstream line;
  line << facts.operatingSystem << ", arch=" << facts.architecture << ", chip=" << chip
       << ", cores=" << facts.activeProcessors << "/" << facts.processors
       << ", mem=" << formatByteCount(facts.physicalMemory)
       << ", rosetta=" << (facts.translated && *facts.translated == 1 ? "true" : "false");
  return line.str();
}

std::string SystemInfo::summary() { return summary(readHost()); }

void SystemInfo::logOnce(const AppLogger& logger) {
  SystemInfoReporter::shared().logOnce([&] { logger.info("Host environment: " + summary()); });
}

std::optional<uint64_t> SystemInfo::currentResidentMemoryBytes() {
  return kilobytes(fieldOf("/proc/self/status", "VmRSS"));
}

std::optional<uint64_t> SystemInfo::peakResidentMemoryBytes() {
  return kilobytes(fieldOf("/proc/self/status", "VmHWM"));
}

std::string SystemInfo::formatByteCount(uint64_t bytes) {
  // Below 1024 the count is exact, with singular or plural: 1 gives "1 byte", 512 gives "512
  // bytes".
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  static constexpr int kDecimals[] = {0, 1, 2, 2, 2, 2};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  // unit stops at 5 (EB), keeping both table indexes in range.
  while (value >= 1024.0 && unit < 5) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  // 1572864 → 1536 → 1.5 at unit 1 with one decimal, giving "1.5 MB"; 2147483648 reaches 2 at unit
  // 2, giving "2.00".
  std::snprintf(text, sizeof text, "%.*f", kDecimals[unit], value);
  std::string number = text;
  // Zeros are stripped only after a decimal point, so "2.00" becomes "2" while a whole "10" keeps
  // its zero.
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + kUnits[unit];
}

SystemInfoReporter& SystemInfoReporter::shared() {
  static SystemInfoReporter reporter;
  return reporter;
}

bool SystemInfoReporter::didLog() const {
  std::lock_guard lock(mutex_);
  return didLog_;
}

}  // namespace tessaro
