#pragma once
// The indicators the user imported: each one a folder of PNG frames under
// "<application support>/Tolvane Voice/CustomIndicators/<UUID>", named
// "frame_0000.png", "frame_0001.png" … in playing order. The settings keep the
// records; the store imports, loads (once per process), resolves and deletes.
//
// Loading, resolving and deleting belong to the main thread. The imports touch
// no shared state and may run on a worker thread.

#include "app/Core/CustomIndicator.h"
#include "app/Overlays/CustomIndicatorImportError.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class CustomIndicatorStore {
public:
  static constexpr std::int64_t minFrames = 2;
  static constexpr std::int64_t maxFrames = 200;
  static constexpr std::int64_t maxFrameSide = 2000;
  static constexpr std::uintmax_t maxTotalBytes = 52'428'800;
  // Loaded frames are reduced to this height (four times the largest display).
  static constexpr int maxLoadedHeight = 192;

  explicit CustomIndicatorStore(std::filesystem::path applicationSupport);

  // Over the user's application-support folder.
  static CustomIndicatorStore& shared();

  // Created (with its parents) at every call; a failure to create is ignored.
  std::filesystem::path baseDirectory() const;
  std::filesystem::path directory(const platform::UUID& id) const;
  // The folder's entries ending in ".png" in any letter case, in plain text order.
  std::vector<std::filesystem::path> frameURLs(const platform::UUID& id) const;
  bool isResolvable(const CustomIndicator& indicator) const;

  // Loaded once and cached, even when empty.
  const std::vector<platform::SharedImage>& frames(const CustomIndicator& indicator);
  // The record with `id` when it has frames to show.
  std::optional<CustomIndicator> resolvedActiveIndicator(const std::optional<platform::UUID>& id,
                                                         const std::vector<CustomIndicator>& list);
  // Removes the folder (never following a link) and the cached frames.
  void deleteIndicator(const CustomIndicator& indicator);

  // A folder of PNG frames, at 10 frames per second. Throws CustomIndicatorImportError.
  CustomIndicator importFolder(const std::filesystem::path& folder,
                               const std::optional<std::string>& displayName = std::nullopt) const;
  // An animated GIF, at the rate of its average delay (2…30 fps). Throws CustomIndicatorImportError.
  CustomIndicator importGIF(const std::filesystem::path& file,
                            const std::optional<std::string>& displayName = std::nullopt) const;

private:
  std::filesystem::path root_;
  std::map<platform::UUID, std::vector<platform::SharedImage>> cache_;
};

}  // namespace tolvane
