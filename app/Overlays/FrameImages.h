#pragma once
// Reading frame files into images, for the sprite frame caches.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <filesystem>
#include <optional>

namespace tolvane {

// The decoded image, or none when the file does not load as an image.
platform::SharedImage loadFrameImage(const std::filesystem::path& file);

// The pixels of `viewport` (top-left origin), or none when it has no area or
// is not inside the image.
platform::SharedImage cropFrame(const platform::Image& image, const platform::Rect& viewport);

// `image` reduced to at most `maxHeight` pixels high, keeping its aspect;
// smaller images come back unchanged.
platform::SharedImage limitFrameHeight(platform::SharedImage image, int maxHeight);

}  // namespace tolvane
