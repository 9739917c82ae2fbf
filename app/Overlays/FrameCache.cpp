/*
 * Keys the built-in frame lists by folder, state and viewport text, and loads each key's list once
 * from the resources folder, keeping it for the process. frames returns a reference into a
 * std::map, which stays valid as later entries are added.
 */
#include "app/Overlays/FrameCache.h"

#include "app/Overlays/FrameImages.h"
#include "platform/folders/Folders.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tolvane {
namespace {

// The shortest text that reads back as the same double, with ".0" on whole
// numbers (12 → "12.0").
std::string shortestDecimal(double value) {
  // to_chars without a precision writes the shortest text that reads back as the same double.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A '.', an exponent, or a nan or inf spelling already marks the text as non-integer; 12 becomes
  // "12.0", while 0.5 and 1e+30 stay as they are.
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

FrameCache& FrameCache::shared() {
  static FrameCache cache(platform::XdgFolders::shared().resources());
  return cache;
}

std::string FrameCache::key(const std::string& folder, const std::string& state,
                            const std::optional<platform::Rect>& viewport) {
  std::string key = folder + "/" + state + "/";
  if (!viewport) return key + "full";
  return key + shortestDecimal(viewport->x) + "," + shortestDecimal(viewport->y) + "," +
         shortestDecimal(viewport->width) + "," + shortestDecimal(viewport->height);
}

const std::vector<platform::SharedImage>& FrameCache::frames(const std::string& folder, const std::string& state,
                                                             const std::optional<platform::Rect>& viewport) {
  const std::string entry = key(folder, state, viewport);
  // A cached empty list is returned as well, so a missing folder is read only once.
  if (auto found = entries_.find(entry); found != entries_.end()) return found->second;
  return entries_.emplace(entry, load(folder, state, viewport)).first->second;
}

std::vector<platform::SharedImage> FrameCache::load(const std::string& folder, const std::string& state,
                                                    const std::optional<platform::Rect>& viewport) const {
  const auto directory = resources_ / "Indicators" / folder / state;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // Any directory error, including a folder that does not exist, ends the scan with whatever files
  // were listed so far.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    // Only a lower-case "png" extension counts, as in the shipped artwork.
    if (it->path().extension() == ".png") files.push_back(it->path());
  }
  // Sorted by file-name bytes, so "10.png" comes before "2.png"; artwork names must sort in
  // playing order.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });

  std::vector<platform::SharedImage> images;
  for (const auto& file : files) {
    // Files that fail to decode are skipped; when cropping fails, the uncropped frame is kept.
    auto image = loadFrameImage(file);
    if (!image) continue;
    if (viewport) {
      if (auto cropped = cropFrame(*image, *viewport)) image = std::move(cropped);
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace tolvane
