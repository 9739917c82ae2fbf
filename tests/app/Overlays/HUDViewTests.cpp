/*
 * Tests HUDView, which turns the shared HUDModel into a display list for a canvas size, a time in
 * seconds and a reduced-motion flag. The fixture builds a fresh model, a custom indicator store in
 * a temporary folder, a frame cache over the installed resources and the fake text measurer. The
 * view is built over these, and the tests change the model between draws and see each change in
 * the next draw. Results are checked either as display items, found through nested layers, or as
 * pixels after QPainterRenderer rasterises them, and two tests save those images under "grabs".
 */
#include "app/Overlays/HUDView.h"

#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/IndicatorCatalogue.h"
#include "platform/graphics/QPainterRenderer.h"
#include "platform/text/FakeTextMeasurer.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tolvane {
namespace hud_view_tests {

using platform::DisplayItem;
using platform::DisplayList;
using platform::Layer;

// Every item of a list, layers opened, in drawing order.
template <class Visit>
void walk(const std::vector<DisplayItem>& items, const Visit& visit) {
  // Visits a layer before its contents, so items come out in the order they are drawn.
  for (const auto& item : items) {
    visit(item);
    if (const auto* layer = std::get_if<Layer>(&item.value)) walk(layer->items, visit);
  }
}

// Copies out every item holding alternative T, at any depth of layers.
template <class T>
std::vector<T> itemsOf(const DisplayList& list) {
  std::vector<T> found;
  walk(list.items(), [&](const DisplayItem& item) {
    if (const auto* wanted = std::get_if<T>(&item.value)) found.push_back(*wanted);
  });
  return found;
}

class HUDViewTest : public ::testing::Test {
protected:
  // The resources folder sits beside the test data folder, at its parent's share/tolvane-voice.
  std::filesystem::path resources() const { return test::testDataFolder().parent_path() / "share" / "tolvane-voice"; }

  // Declared before store so the temporary folder exists when the store is built from its path,
  // since members are initialised in declaration order.
  test::TemporaryFolder support;
  CustomIndicatorStore store{support.path()};
  FrameCache cache{resources()};
  platform::FakeTextMeasurer text;
  HUDModel model;
};

TEST_F(HUDViewTest, StandardWaveGrab) {
  HUDView view(model, store, cache, text);
  // Set after the view is built; the draw below still shows a loud wave, since the view reads the
  // model when it draws.
  model.audioLevel = 1.0;
  const platform::Size canvas{163, 43};
  const platform::QPainterRenderer renderer(platform::Color::white(0.85));
  const QImage image = renderer.renderImage(view.draw(canvas, 10.0, false), canvas);
  std::filesystem::create_directories("grabs");
  image.save("grabs/hud-standard-wave.png");
  ASSERT_EQ(image.width(), 163);
  ASSERT_EQ(image.height(), 43);
  // Corner pixels lie outside the rounded capsule and stay almost transparent.
  EXPECT_LT(qAlpha(image.pixel(0, 0)), 8) << "outside the capsule";
  EXPECT_LT(qAlpha(image.pixel(162, 42)), 8);
  // Column 81 is the centre of columns 0 to 162; row 0 carries the rim, which is already fainter
  // by row 3.
  EXPECT_GT(qAlpha(image.pixel(81, 0)), 30) << "the rim on the top edge";
  EXPECT_LT(qAlpha(image.pixel(81, 3)), qAlpha(image.pixel(81, 0))) << "the rim is only at the edge";
  // The wave moves up and down; its bright core crosses the middle column somewhere.
  QRgb brightest = 0;
  // Rows 4 to 38 leave out the rim at the top and bottom edges.
  for (int y = 4; y < 39; ++y) {
    if (qAlpha(image.pixel(81, y)) > qAlpha(brightest)) brightest = image.pixel(81, y);
  }
  EXPECT_GT(qAlpha(brightest), 200) << "the wave's core crosses the centre";
  // High red as well as high alpha means the near-white core, not just some opaque pixel.
  EXPECT_GT(qRed(brightest), 200);
}

TEST_F(HUDViewTest, ASpriteDesignShowsItsFrame) {
  model.indicatorKind = IndicatorKind::realRevolver;
  HUDView view(model, store, cache, text);
  const auto layout = HUDLayout::make(HUDSize::standard, IndicatorKind::realRevolver, std::nullopt);
  // Sizing the canvas to the layout's normal width and pill height makes the pill fill it.
  const platform::Size canvas{layout.normalWidth, layout.pillHeight};
  const DisplayList list = view.draw(canvas, 5.0, false);
  const auto images = itemsOf<platform::ImageItem>(list);
  ASSERT_EQ(images.size(), 1u);
  const auto& viewport = metadata(IndicatorKind::realRevolver).spriteViewport;
  // The one image item must be the first listening frame the cache serves for the design's
  // viewport.
  EXPECT_EQ(images[0].image, cache.frames("RealRevolver", "listening", viewport)[0]);
  const QImage image = platform::QPainterRenderer(platform::Color::white(0.85)).renderImage(list, canvas);
  image.save("grabs/hud-standard-revolver.png");
  EXPECT_GT(qAlpha(image.pixel(static_cast<int>(canvas.width / 2), static_cast<int>(canvas.height / 2))), 200);
}

TEST_F(HUDViewTest, SlowFormWidensAndShowsTheNote) {
  HUDView view(model, store, cache, text);
  const platform::Size canvas{400, 60};
  // With slow unset the view draws no text at all.
  EXPECT_TRUE(itemsOf<platform::TextItem>(view.draw(canvas, 0.0, false)).empty());
  model.slow = true;
  // The first clip of the outer layer is the pill's outline, so its width is the pill's width.
  auto clipWidth = [](const DisplayList& list) {
    const auto& layer = std::get<Layer>(list.items().at(0).value);
    return layer.clips.at(0).bounds().width;
  };
  const auto layout = HUDLayout::make(HUDSize::standard, IndicatorKind::whiteWave, std::nullopt);
  // The first draw after slow is set starts the widening, which takes 0.25 s: at 1.125 s it is
  // strictly between the two widths, at 1.25 s it has settled.
  EXPECT_DOUBLE_EQ(clipWidth(view.draw(canvas, 1.0, false)), layout.normalWidth);  // the change starts here
  const double halfway = clipWidth(view.draw(canvas, 1.125, false));
  EXPECT_GT(halfway, layout.normalWidth + 10);
  EXPECT_LT(halfway, layout.slowWidth - 10);
  const DisplayList settled = view.draw(canvas, 1.25, false);
  EXPECT_DOUBLE_EQ(clipWidth(settled), layout.slowWidth);
  const auto notes = itemsOf<platform::TextItem>(settled);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "taking longer than usual");
  EXPECT_DOUBLE_EQ(notes[0].color.alpha, 0.92);
  EXPECT_EQ(notes[0].font, (platform::Font{10.5, platform::Font::Weight::medium}));
  const double noteWidth = platform::FakeTextMeasurer::width(notes[0].text, notes[0].font);
  // The indicator and the note sit centred in the pill, 8 points apart.
  const double stack = 32 * 4.2 + 8 + noteWidth;
  // The indicator is 32 high at the wave's 4.2:1, so 134.4 wide; indicator, 8-point gap and note
  // are centred on x = 200, so the note starts at 200 − stack/2 + 134.4 + 8.
  EXPECT_NEAR(notes[0].origin.x, 200 - stack / 2 + 32 * 4.2 + 8, 1e-9);

  model.slow = false;
  // With reduced motion the pill goes back to its normal width in the same draw, with no
  // transition.
  EXPECT_DOUBLE_EQ(clipWidth(view.draw(canvas, 2.0, true)), layout.normalWidth);  // reduced motion: at once
}

TEST_F(HUDViewTest, ChromelessKeepsTheContentWithoutRimClipOrGlow) {
  HUDView view(model, store, cache, text);
  const DisplayList framed = view.draw({200, 50}, 0.0, false);
  const auto& layer = std::get<Layer>(framed.items().at(0).value);
  // The framed pill has exactly one clip and one shadow, a glow of radius 8 at alpha 0.22.
  EXPECT_EQ(layer.clips.size(), 1u);
  ASSERT_EQ(layer.shadows.size(), 1u);
  EXPECT_DOUBLE_EQ(layer.shadows[0].radius, 8);
  EXPECT_DOUBLE_EQ(layer.shadows[0].color.alpha, 0.22);
  // A rim is a stroke in a solid colour, 0.75 wide, at alpha 0.3; counting these tells the framed
  // drawing from the bare one.
  auto rims = [](const DisplayList& list) {
    int count = 0;
    for (const auto& stroke : itemsOf<platform::StrokeItem>(list)) {
      const auto* colour = std::get_if<platform::Color>(&stroke.paint);
      count += colour && stroke.style.width == 0.75 && std::abs(colour->alpha - 0.3) < 1e-12;
    }
    return count;
  };
  EXPECT_EQ(rims(framed), 1);
  model.chromeless = true;
  const DisplayList bare = view.draw({200, 50}, 0.0, false);
  // Only top-level layers are checked for shadows and clips.
  for (const auto& item : bare.items()) {
    if (const auto* inner = std::get_if<Layer>(&item.value)) {
      EXPECT_TRUE(inner->shadows.empty());
      EXPECT_TRUE(inner->clips.empty());
    }
  }
  EXPECT_EQ(rims(bare), 0);
}

TEST_F(HUDViewTest, AnImportedIndicatorWinsAndKeepsTheDesignsHalo) {
  const auto folder = support / "import";
  std::filesystem::create_directories(folder);
  // Two 20 × 10 green frames, named 0.png and 1.png, make a 2:1 import.
  for (int i = 0; i < 2; ++i) {
    QImage frame(20, 10, QImage::Format_ARGB32);
    frame.fill(Qt::green);
    ASSERT_TRUE(frame.save(QString::fromStdString((folder / (std::to_string(i) + ".png")).string())));
  }
  const auto record = store.importFolder(folder);
  model.customIndicators = {record};
  model.activeCustomIndicatorID = record.id;
  // The model resolves its active identifier against the store's records.
  EXPECT_EQ(model.resolvedCustomIndicator(store), record);
  HUDView view(model, store, cache, text);
  const DisplayList list = view.draw({200, 50}, 0.0, false);
  const auto images = itemsOf<platform::ImageItem>(list);
  ASSERT_EQ(images.size(), 1u);
  // The pill's content is 32 high, so a 2:1 frame is drawn 64 wide.
  EXPECT_DOUBLE_EQ(images[0].destination.width, 64);  // 32 high at the import's 2:1
  const auto& layer = std::get<Layer>(list.items().at(0).value);
  // The glow keeps the wave design's halo colour even when an import replaces the wave.
  EXPECT_EQ(layer.shadows.at(0).color.red, waveHalo().red);

  // A random identifier matches no stored record, so nothing resolves and the view falls back to
  // the procedural wave.
  model.activeCustomIndicatorID = platform::UUID::random();
  EXPECT_EQ(model.resolvedCustomIndicator(store), std::nullopt);
  EXPECT_TRUE(itemsOf<platform::ImageItem>(view.draw({200, 50}, 0.0, false)).empty());  // back to the wave
}

}  // namespace hud_view_tests
}  // namespace tolvane
