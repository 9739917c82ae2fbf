/*
 * Decides whether bytes look like a file of one model format. problem judges a head and a size
 * that the caller supplies. problemWithFile reads both from disk and hands them to problem.
 */
#include "app/Engines/ModelFileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tolvane {

std::int64_t ModelFileFormat::minimumBytes() const {
  const auto magicBytes = static_cast<std::int64_t>(magic.size());
  // A known size of 1000 gives 500. A known size of 0 gives the magic's length, which is 4 for
  // both magics declared.
  return std::max(magicBytes, knownBytes / 2);
}

std::optional<std::string> ModelFileFormat::problem(std::string_view head, std::int64_t size) const {
  // A head shorter than the magic never compares equal. So a 3-byte file fails here as the wrong
  // format, before the size test could call it too small.
  if (head.substr(0, magic.size()) != magic || size < static_cast<std::int64_t>(magic.size()))
    return "the file is not a " + std::string(formatName) + " model file.";
  if (size < minimumBytes())
    return "the file holds only " + std::to_string(size) + " bytes; this model has about " +
           std::to_string(knownBytes) + ".";
  return std::nullopt;
}

std::optional<std::string> ModelFileFormat::problemWithFile(const std::filesystem::path& path) const {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return "the file cannot be read: " + error.message() + ".";
  std::ifstream in(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  // A file shorter than the magic makes read fail at end of file. The head is then cut to the
  // bytes actually read, so problem compares real bytes and not trailing NULs.
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) head.resize(static_cast<std::size_t>(in.gcount()));
  // Only bad() counts as a read error; the eof and fail bits of a short file are judged by problem
  // instead.
  if (in.bad()) return "the file cannot be read: " + std::string(std::strerror(errno)) + ".";
  return problem(head, static_cast<std::int64_t>(size));
}

}  // namespace tolvane
