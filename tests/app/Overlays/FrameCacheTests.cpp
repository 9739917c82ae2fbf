/*
 * Tests FrameCache, which reads PNG frames from Indicators/<folder>/<state> under a resource root,
 * orders them by file name, crops them to a viewport when it fits, and remembers each answer under
 * a key built from design, state and viewport. Frames are written with Qt into a temporary folder,
 * each tagged in its red channel so a test can tell which file a loaded frame came from and where
 * a crop began.
 */
#include "app/Overlays/FrameCache.h"

#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <fstream>
#include <QString>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

// A frame whose top-left pixel carries `marker` in its red channel, so the
// order and the crop can be told apart.
void writeFrame(const std::filesystem::path& file, int width, int height, int marker) {
  std::filesystem::create_directories(file.parent_path());
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 255));
  image.setPixelColor(0, 0, QColor(marker, 0, 0));
  // The marker is repeated at (2, 3) so a crop starting there still shows it at its own origin.
  image.setPixelColor(2, 3, QColor(marker, 200, 0));
  // A failing ASSERT here only returns from this helper; the calling test goes on.
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// Bits 16 to 23 of the packed pixel hold red.
int redAt(const platform::Image& image, int x, int y) { return (image.pixel(x, y) >> 16) & 0xFF; }

class FrameCacheTest : public ::testing::Test {
protected:
  std::filesystem::path states(const std::string& folder, const std::string& state) {
    return resources.path() / "Indicators" / folder / state;
  }
  test::TemporaryFolder resources;
};

TEST(FrameCacheKeyTest, Forms) {
  // Each viewport number is printed with one decimal place; no viewport gives full.
  EXPECT_EQ(FrameCache::key("RealRevolver", "listening", platform::Rect{0, 12, 128, 104}),
            "RealRevolver/listening/0.0,12.0,128.0,104.0");
  EXPECT_EQ(FrameCache::key("CopperPan", "transcribing", platform::Rect{3, 14.5, 121, 102}),
            "CopperPan/transcribing/3.0,14.5,121.0,102.0");
  EXPECT_EQ(FrameCache::key("RetroFox", "listening", std::nullopt), "RetroFox/listening/full");
}

TEST_F(FrameCacheTest, PlainTextOrderLowerCasePngOnly) {
  writeFrame(states("Fox", "listening") / "2.png", 8, 8, 20);
  writeFrame(states("Fox", "listening") / "10.png", 8, 8, 100);
  writeFrame(states("Fox", "listening") / "3.PNG", 8, 8, 30);
  writeFrame(states("Fox", "listening") / ".1.png", 8, 8, 10);  // hidden files count too
  std::ofstream(states("Fox", "listening") / "4.png") << "not an image";
  FrameCache cache(resources.path());
  const auto& frames = cache.frames("Fox", "listening", std::nullopt);
  // Name order, not numeric: .1 sorts before 10, which sorts before 2, because the dot precedes
  // the digits; the upper-case 3.PNG is ignored and 4.png, which does not decode, is dropped,
  // leaving three frames.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(redAt(*frames[0], 0, 0), 10);
  EXPECT_EQ(redAt(*frames[1], 0, 0), 100);
  EXPECT_EQ(redAt(*frames[2], 0, 0), 20);
}

TEST_F(FrameCacheTest, CropsWhenTheViewportFitsAndKeepsSmallFramesWhole) {
  writeFrame(states("Pan", "listening") / "0.png", 10, 10, 50);
  writeFrame(states("Pan", "transcribing") / "0.png", 4, 4, 60);
  FrameCache cache(resources.path());
  // Origin (2, 3), 6 × 5: it ends at (8, 8), inside the 10 × 10 frame but not the 4 × 4 one.
  const platform::Rect viewport{2, 3, 6, 5};
  const auto& cropped = cache.frames("Pan", "listening", viewport);
  ASSERT_EQ(cropped.size(), 1u);
  EXPECT_EQ(cropped[0]->width, 6);
  EXPECT_EQ(cropped[0]->height, 5);
  EXPECT_EQ(redAt(*cropped[0], 0, 0), 50);  // the pixel at (2, 3) of the source
  const auto& whole = cache.frames("Pan", "transcribing", viewport);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0]->width, 4);
  EXPECT_EQ(whole[0]->height, 4);
}

TEST_F(FrameCacheTest, LoadsOncePerKeyAndCachesMissingFoldersEmpty) {
  FrameCache cache(resources.path());
  // A folder missing at the first request is cached as empty, so a frame written later is not
  // seen.
  EXPECT_TRUE(cache.frames("Dog", "listening", std::nullopt).empty());
  writeFrame(states("Dog", "listening") / "0.png", 4, 4, 1);
  EXPECT_TRUE(cache.frames("Dog", "listening", std::nullopt).empty());  // the empty answer stays

  writeFrame(states("Keys", "listening") / "0.png", 4, 4, 1);
  const auto first = cache.frames("Keys", "listening", std::nullopt);
  writeFrame(states("Keys", "listening") / "1.png", 4, 4, 2);
  // The second file, written after the first request, is not picked up while that key is cached.
  EXPECT_EQ(cache.frames("Keys", "listening", std::nullopt), first);
  EXPECT_EQ(cache.frames("Keys", "listening", platform::Rect{0, 0, 2, 2}).size(), 2u);  // another key
}

}  // namespace
}  // namespace tolvane
