#pragma once
// Failures of loading an ARPA language-model file. what() is the text shown.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaro {

class ARPAError : public std::runtime_error {
public:
  enum class Kind { cannotOpen, cannotRead };

  // "Cannot open ARPA file: <path>".
  static ARPAError cannotOpen(const std::filesystem::path& file);
  // "Cannot read ARPA file: <path> (<reason>)": a read failed part-way, so
  // the model would be incomplete.
  static ARPAError cannotRead(const std::filesystem::path& file, const std::string& reason);

  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }

private:
  ARPAError(Kind kind, std::filesystem::path file, const std::string& description)
      : std::runtime_error(description), kind_(kind), file_(std::move(file)) {}
  Kind kind_;
  std::filesystem::path file_;
};

}  // namespace tessaro
