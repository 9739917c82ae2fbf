#include "tests/textnorm/corpus/InstalledQuotations.h"

#include "tests/textnorm/corpus/QuotationSentences.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace textnorm::corpus {
namespace {

constexpr const char* kFolder = "/usr/share/games/fortunes";
constexpr const char* kPackage = "fortunes";

// Files that hold no English prose: pictures drawn in characters, and Latin
// sayings left for translation.
constexpr std::array<std::string_view, 2> kNotProse{"ascii-art", "translate-me"};

std::string pinnedVersion(const std::string& pinFile) {
  std::ifstream in(pinFile);
  const std::string key = "fortunes_version=";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return {};
}

std::string installedVersion() {
  const std::unique_ptr<FILE, int (*)(FILE*)> query(
      popen("dpkg-query -W -f='${Version}' fortunes 2>/dev/null", "r"), pclose);
  if (!query) return {};
  std::string version;
  std::array<char, 256> chunk{};
  while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), query.get())) {
    version.append(chunk.data(), read);
  }
  return version;
}

bool holdsDigit(const std::string& sentence) {
  return std::any_of(sentence.begin(), sentence.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

InstalledQuotations installedQuotations(const std::string& pinFile) {
  InstalledQuotations result;
  const std::string expected = pinnedVersion(pinFile);
  if (expected.empty()) {
    result.error = "no fortunes_version= line in " + pinFile;
    return result;
  }
  const std::string found = installedVersion();
  if (found != expected) {
    result.error = std::string("expected the package ") + kPackage + " at version " + expected +
                   " (scripts/setup installs it), found " + (found.empty() ? "none installed" : found);
    return result;
  }
  // The collection files are the plain ones; "name.dat" is fortune's index
  // and "name.u8" a link to the same text.
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(kFolder)) {
    const std::string name = item.path().filename().string();
    if (!item.is_regular_file() || item.is_symlink() || name.find('.') != std::string::npos) continue;
    if (std::find(kNotProse.begin(), kNotProse.end(), name) != kNotProse.end()) continue;
    files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  std::set<std::string> seen;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      result.error = "cannot read " + file.string();
      return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& entry : quotationEntries(text.str())) {
      for (std::string& sentence : entrySentences(entry)) {
        if (holdsDigit(sentence) && seen.insert(sentence).second) {
          result.sentencesWithDigits.push_back(std::move(sentence));
        }
      }
    }
  }
  return result;
}

}  // namespace textnorm::corpus
