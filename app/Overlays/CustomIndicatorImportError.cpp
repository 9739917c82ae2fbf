/*
 * Builds each import error with its kind and the sentence the user sees, putting the offending
 * count, file name or size into the text where the failure has one.
 */
#include "app/Overlays/CustomIndicatorImportError.h"

namespace tolvane {

using Error = CustomIndicatorImportError;

Error Error::tooFewFrames(std::int64_t count) {
  // E.g. a count of 1 reads "That sequence only has 1 frame(s). A custom indicator needs at least
  // 2."
  return {Kind::tooFewFrames,
          "That sequence only has " + std::to_string(count) + " frame(s). A custom indicator needs at least 2."};
}

Error Error::tooManyFrames(std::int64_t count) {
  return {Kind::tooManyFrames,
          "That sequence has " + std::to_string(count) + " frames. Custom indicators are limited to 200."};
}

Error Error::frameTooLarge(const std::string& name, std::int64_t width, std::int64_t height) {
  // Width and height are joined with an x, so a 2400 by 1800 frame named a.png reads "a.png is
  // 2400x1800px."
  return {Kind::frameTooLarge, name + " is " + std::to_string(width) + "x" + std::to_string(height) +
                                   "px. Each frame must be 2000x2000px or smaller."};
}

Error Error::nonPNGFile(const std::string& name) {
  return {Kind::nonPNGFile, name + " isn't a PNG. A folder import must contain only PNG frames."};
}

Error Error::unreadableFrame(const std::string& name) {
  return {Kind::unreadableFrame, name + " couldn't be read as an image."};
}

Error Error::ioError(const std::string& message) {
  // The platform's message follows the fixed prefix unchanged.
  return {Kind::ioError, "Couldn't save the imported frames: " + message};
}

Error Error::emptySelection() {
  return {Kind::emptySelection, "Choose a folder of PNG frames or a single animated GIF."};
}

Error Error::corruptOrMissingGIF() {
  return {Kind::corruptOrMissingGIF, "That GIF couldn't be read — it may be missing or corrupted."};
}

Error Error::totalSizeTooLarge() {
  return {Kind::totalSizeTooLarge, "That sequence is over 50 MB once copied. Trim the frame count or dimensions."};
}

}  // namespace tolvane
