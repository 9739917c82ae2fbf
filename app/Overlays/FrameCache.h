#pragma once
// The frames of the built-in sprite designs, read once per process from the
// resources ("Indicators/<folder>/<state>/*.png") and cropped to the design's
// viewport. Entries are never evicted; a missing folder is cached as an empty
// list so the fallback symbol costs nothing on later redraws. Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class FrameCache {
public:
  explicit FrameCache(std::filesystem::path resources) : resources_(std::move(resources)) {}

  // Over the installation's resources.
  static FrameCache& shared();

  const std::vector<platform::SharedImage>& frames(const std::string& folder, const std::string& state,
                                                   const std::optional<platform::Rect>& viewport);

  // "RealRevolver/listening/0.0,12.0,128.0,104.0", or ".../full" without a viewport.
  static std::string key(const std::string& folder, const std::string& state,
                         const std::optional<platform::Rect>& viewport);

private:
  std::vector<platform::SharedImage> load(const std::string& folder, const std::string& state,
                                          const std::optional<platform::Rect>& viewport) const;

  std::filesystem::path resources_;
  std::map<std::string, std::vector<platform::SharedImage>> entries_;
};

}  // namespace tolvane
