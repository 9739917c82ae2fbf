/*
 * Carries a failed import's category alongside its message, so callers can branch on kind() while
 * showing what() unchanged. Instances come only from the named factories, because the constructor
 * is private.
 */
#pragma once
// Why an indicator import failed; what() is the text shown to the user.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tolvane {

// It derives from runtime_error, so a handler for std::exception also gets the message.
class CustomIndicatorImportError : public std::runtime_error {
public:
  enum class Kind {
    tooFewFrames,
    tooManyFrames,
    frameTooLarge,
    nonPNGFile,
    unreadableFrame,
    ioError,
    emptySelection,
    corruptOrMissingGIF,
    totalSizeTooLarge,
  };

  static CustomIndicatorImportError tooFewFrames(std::int64_t count);
  static CustomIndicatorImportError tooManyFrames(std::int64_t count);
  static CustomIndicatorImportError frameTooLarge(const std::string& name, std::int64_t width, std::int64_t height);
  static CustomIndicatorImportError nonPNGFile(const std::string& name);
  static CustomIndicatorImportError unreadableFrame(const std::string& name);
  static CustomIndicatorImportError ioError(const std::string& message);
  static CustomIndicatorImportError emptySelection();
  static CustomIndicatorImportError corruptOrMissingGIF();
  static CustomIndicatorImportError totalSizeTooLarge();

  Kind kind() const { return kind_; }

private:
  // Private, so each kind's text is fixed by its factory and kind and message cannot disagree.
  CustomIndicatorImportError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind_;
};

}  // namespace tolvane
