/*
 * Collects the digit-bearing sentences from the quotation files of pinned packages.
 * installedQuotations reads the package=version lines and rejects names with characters outside a
 * small set. It compares each package's installed version from dpkg-query with its pin and lists
 * its installed paths under the collection's folder, filtered by isCollectionFile. The files are
 * sorted, read whole and split into entries and sentences by the corpus helpers. Drawings are
 * skipped, and each sentence holding a digit is kept once, in first-seen order. The first failure
 * sets error and returns at once.
 */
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
#include <utility>

namespace textnorm::corpus {
namespace {

// (package, version) for every package=version line.
std::vector<std::pair<std::string, std::string>> pinnedPackages(const std::string& pinFile) {
  std::vector<std::pair<std::string, std::string>> pins;
  std::ifstream in(pinFile);
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    // Comment lines and lines without '=' are skipped; the first '=' splits, so
    // "fortunes-de=0.35-1" gives ("fortunes-de", "0.35-1").
    if (line.starts_with('#') || equals == std::string::npos) continue;
    pins.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return pins;
}

// What a dpkg-query command prints; empty when it fails. Package names
// come from our own pin files and are letters, digits and dashes only.
std::string queried(const std::string& arguments) {
  // stderr is discarded, so an unknown package yields empty output, which the caller reports as
  // none installed.
  const std::string command = "dpkg-query " + arguments + " 2>/dev/null";
  // pclose as the deleter closes the pipe and waits for the command on every return path.
  const std::unique_ptr<FILE, int (*)(FILE*)> query(popen(command.c_str(), "r"), pclose);
  if (!query) return {};
  std::string output;
  std::array<char, 4096> chunk{};
  // The loop ends when fread returns 0, at end of output or on a read error.
  while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), query.get())) {
    output.append(chunk.data(), read);
  }
  return output;
}

bool isPackageName(const std::string& name) {
  // Only lowercase letters, digits, '-', '+' and '.' pass, so nothing else from a pin file reaches
  // the shell command built by queried.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  });
}

bool holdsDigit(const std::string& sentence) {
  return std::any_of(sentence.begin(), sentence.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isCollectionFile(const std::filesystem::path& path, const QuotationCollection& collection) {
  const std::string name = path.filename().string();
  if (name.ends_with(".dat") || name.ends_with(".u8")) return false;
  if (std::find(collection.notProse.begin(), collection.notProse.end(), name) != collection.notProse.end()) {
    return false;
  }
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link is not counted; on error the status
  // is not-found and the result is false.
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

}  // namespace

InstalledQuotations installedQuotations(const QuotationCollection& collection, const std::string& pinFile) {
  InstalledQuotations result;
  const auto pins = pinnedPackages(pinFile);
  if (pins.empty()) {
    result.error = "no package=version line in " + pinFile;
    return result;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& [package, expected] : pins) {
    if (!isPackageName(package)) {
      result.error = "not a package name in " + pinFile + ": " + package;
      return result;
    }
    // The format prints only the version, with no newline, so it compares directly with the pinned
    // string.
    const std::string found = queried("-W -f='${Version}' " + package);
    if (found != expected) {
      result.error = "expected the package " + package + " at version " + expected +
                     " (scripts/setup installs it), found " + (found.empty() ? "none installed" : found);
      return result;
    }
    std::istringstream listed(queried("-L " + package));
    for (std::string path; std::getline(listed, path);) {
      // The trailing slash keeps a folder such as …/de from matching …/de-extra.
      if (path.starts_with(collection.folder + "/") && isCollectionFile(path, collection)) files.emplace_back(path);
    }
  }
  // Sorting fixes the reading order regardless of dpkg's listing order, and with it the first-seen
  // order of sentences.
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
      if (isDrawing(entry)) continue;
      for (std::string& sentence : entrySentences(entry, collection.stops)) {
        // insert(...).second is true only on first sight, dropping repeats within and across
        // files.
        if (holdsDigit(sentence) && seen.insert(sentence).second) {
          result.sentencesWithDigits.push_back(std::move(sentence));
        }
      }
    }
  }
  // Checked after reading, so a package set that installs nothing under the folder still reports
  // an error, with no sentences.
  if (files.empty()) result.error = "the packages of " + pinFile + " install no file under " + collection.folder;
  return result;
}

}  // namespace textnorm::corpus
