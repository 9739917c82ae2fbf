// Every overlay's text, drawn the way its panel shows it in both appearances
// and over each kind of desktop backdrop, measured from the pixels: the text
// stands out from what is under it by at least 4.5:1 (WCAG AA).
//
// What lies behind a panel: where the glass draws a tint or an opaque fill,
// the worst case, a desktop of the opposite lightness (black behind a light
// appearance, white behind a dark one); where the compositor blurs, a desktop
// of the appearance's own lightness, as a blurred desktop of that theme is.

#include "app/Core/EngineState.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/ErrorToastOverlay.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/HUDPanelController.h"
#include "app/Overlays/TranscriptPanelOverlay.h"
#include "platform/graphics/QPainterRenderer.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolvane {
namespace {

constexpr double scale = 3;  // pixels per point: glyph stems cover whole pixels

double luminance(QRgb pixel) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void dropText(std::vector<platform::DisplayItem>& items) {
  std::erase_if(items, [](const platform::DisplayItem& item) {
    return std::holds_alternative<platform::TextItem>(item.value);
  });
  for (platform::DisplayItem& item : items) {
    if (auto* layer = std::get_if<platform::Layer>(&item.value)) dropText(layer->items);
  }
}

QImage composited(const platform::DisplayList& drawing, platform::Size size, QColor behind, platform::Color label) {
  QImage image(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(behind);
  QPainter painter(&image);
  painter.drawImage(0, 0, platform::QPainterRenderer(label).renderImage(drawing, size, scale));
  painter.end();
  return image;
}

struct TextContrast {
  int textPixels = 0;
  double best = 1;      // at the glyphs' cores, where the text's own colour shows
  bool darker = false;  // the text is darker than what is under it there
};

// The text's pixels are those the drawing without its text leaves otherwise;
// each is compared with what lies under it.
TextContrast measure(const platform::DisplayList& drawing, platform::Size size, QColor behind,
                     platform::Color label) {
  platform::DisplayList bare = drawing;
  dropText(bare.items());
  const QImage with = composited(drawing, size, behind, label);
  const QImage without = composited(bare, size, behind, label);
  TextContrast result;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const QRgb text = with.pixel(x, y), under = without.pixel(x, y);
      if (text == under) continue;
      ++result.textPixels;
      const double ratio = contrast(text, under);
      if (ratio > result.best) {
        result.best = ratio;
        result.darker = luminance(text) < luminance(under);
      }
    }
  }
  return result;
}

struct BackdropCase {
  platform::Backdrop kind;
  const char* name;
};
const BackdropCase backdrops[] = {{platform::Backdrop::blur, "blur"},
                              {platform::Backdrop::translucent, "translucent"},
                              {platform::Backdrop::opaque, "opaque"}};

QColor desktopBehind(platform::Backdrop kind, bool dark) {
  const bool lightDesktop = kind == platform::Backdrop::blur ? !dark : dark;
  return lightDesktop ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

class OverlayContrastTest : public ::testing::Test, protected test::OverlayTestDesktop {
protected:
  static void SetUpTestSuite() { test::ensureOffscreenApplication(); }

  OverlayContrastTest() {
    screens.list.push_back({{0, 0, 1440, 900}, {0, 30, 1440, 870}, 0, std::nullopt, "main"});
  }

  // Shows the overlay `show` makes in every appearance and backdrop and
  // measures its text in the newest panel. Text in the label colour is dark
  // in a light appearance; `alwaysLight` text is light in both.
  void expectReadable(const std::function<void()>& show, bool alwaysLight = false) {
    for (const bool dark : {false, true}) {
      for (const BackdropCase& backdrop : backdrops) {
        SCOPED_TRACE(std::string(dark ? "dark " : "light ") + backdrop.name);
        appearance.dark = dark;
        appearance.backdropKind = backdrop.kind;
        show();
        ASSERT_FALSE(tracks.empty());
        const platform::RecordingOverlayPanel& panel = *tracks.back();
        ASSERT_TRUE(panel.visible);
        const platform::Size size{panel.currentFrame.width, panel.currentFrame.height};
        const TextContrast text = measure(panel.drawing, size, desktopBehind(backdrop.kind, dark),
                                          appearance.labelColor());
        EXPECT_GT(text.textPixels, 200);
        EXPECT_GE(text.best, 4.5);
        EXPECT_EQ(text.darker, !dark && !alwaysLight) << "the text takes the opposite lightness of its ground";
      }
    }
  }
};

TEST_F(OverlayContrastTest, TheFailureNotice) {
  ErrorToastOverlay notice(settings, services());
  expectReadable([&] {
    notice.show("The selected microphone sent no sound. Check that it is the right input and that its level is up.");
    advance(0.5);
  });
}

TEST_F(OverlayContrastTest, TheTranscriptPanelsText) {
  settings.hudDisplayMode = HUDDisplayMode::liveTranscript;
  TranscriptPanelOverlay transcript(settings, services());
  expectReadable([&] {
    transcript.update(EngineState::idle());  // each dictation makes a new panel
    advance(2);
    transcript.update(EngineState::listening());
    transcript.setDraft("Hello there, this is what I said");
    advance(2);
  });
}

TEST_F(OverlayContrastTest, TheHUDsNote) {
  settings.hudDisplayMode = HUDDisplayMode::indicator;
  CustomIndicatorStore store{folder.path()};
  FrameCache frames{folder.path()};
  HUDPanelController hud(settings, HUDPanelServices{loop,
                                                    [this] {
                                                      tracks.push_back(
                                                          std::make_shared<platform::RecordingOverlayPanel>());
                                                      return std::make_unique<test::TrackedOverlayPanel>(tracks.back());
                                                    },
                                                    screens, windows, permissions, appearance, events, text, store,
                                                    frames});
  expectReadable(
      [&] {
        hud.update(EngineState::idle());
        advance(2);
        hud.update(EngineState::listening());
        hud.update(EngineState::transcribing());
        hud.setSlow(true);
        advance(1);
      },
      true);
}

}  // namespace
}  // namespace tolvane
