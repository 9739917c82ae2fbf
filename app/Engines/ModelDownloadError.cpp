#include "app/Engines/ModelDownloadError.h"

#include <cmath>

namespace tolvane {

namespace {
// The shared opening ends in a colon and a space, so each cause below is written as the rest of
// one sentence, starting lower case and ending with a full stop.
std::string couldNotDownload(const std::string& file) { return "Could not download " + file + ": "; }
}  // namespace

ModelDownloadError ModelDownloadError::httpStatus(const std::string& file, int statusCode) {
  return {Kind::httpStatus, couldNotDownload(file) + "the server answered with HTTP status " + std::to_string(statusCode) + ".",
          statusCode};
}

ModelDownloadError ModelDownloadError::htmlPage(const std::string& file) {
  return {Kind::htmlPage, couldNotDownload(file) + "the server sent a web page instead of the model."};
}

ModelDownloadError ModelDownloadError::emptyFile(const std::string& file) {
  return {Kind::emptyFile, couldNotDownload(file) + "the server sent an empty file."};
}

ModelDownloadError ModelDownloadError::sizeMismatch(const std::string& file, std::int64_t announced,
                                                    std::int64_t received) {
  // Both counts are printed as whole bytes: announced 1000 and received 400 read "received 400 of
  // 1000 bytes."
  return {Kind::sizeMismatch, couldNotDownload(file) + "received " + std::to_string(received) + " of " +
                                  std::to_string(announced) + " bytes."};
}

ModelDownloadError ModelDownloadError::transferFailed(const std::string& file, const std::string& reason) {
  return {Kind::transferFailed, couldNotDownload(file) + reason};
}

ModelDownloadError ModelDownloadError::fileSystem(const std::string& file, const std::string& reason) {
  return {Kind::fileSystem, "Could not save " + file + ": " + reason};
}

ModelDownloadError ModelDownloadError::invalidAddress(const std::string& address) {
  // The only caller shown, ModelStore::setHubAddress, passes the address with its user info
  // already redacted.
  return {Kind::invalidAddress, "The model hub address \"" + address +
                                    "\" is not usable: it must start with https:// (or http:// to this computer)."};
}

ModelDownloadError ModelDownloadError::notAModel(const std::string& file, const std::string& reason) {
  return {Kind::notAModel, couldNotDownload(file) + reason};
}

ModelDownloadError ModelDownloadError::stalled(const std::string& file, double seconds) {
  // The seconds are rounded to the nearest whole. 59.6 reads "60 seconds.", 0.6 rounds to 1 and
  // takes the singular "1 second.", and 0.4 reads "0 seconds.".
  const auto whole = static_cast<long long>(std::llround(seconds));
  return {Kind::stalled, couldNotDownload(file) + "the server sent nothing for " + std::to_string(whole) +
                             (whole == 1 ? " second." : " seconds.")};
}

ModelDownloadError ModelDownloadError::cancelled(const std::string& file) {
  return {Kind::cancelled, "The download of " + file + " was cancelled."};
}

}  // namespace tolvane
