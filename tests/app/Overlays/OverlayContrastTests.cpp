// Every overlay's text, drawn the way its panel shows it in both appearances
// and over each kind of desktop backdrop, measured from the pixels one text
// at a time: the ink's typical contrast with what lies under it (the
// drawing without that text) reaches 4.5:1, or 3:1 for text the design dims
// (drawn at less than 0.8 of its colour, the "Listening…" placeholder
// among them).
//
// What lies behind a panel: where the glass draws a tint or an opaque fill,
// a desktop of the opposite lightness (black behind a light appearance,
// white behind a dark one) and a mid-grey one; where the compositor blurs,
// wallpapers from white to black and a patterned one, blurred as the
// compositor blurs them, since the blur keeps their light.

#include "app/Core/EngineState.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/ErrorToastOverlay.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/HUDPanelController.h"
#include "app/Overlays/TranscriptPanelOverlay.h"
#include "app/Overlays/TranscriptStyle.h"
#include "platform/graphics/QPainterRenderer.h"
#include "tests/app/Overlays/OverlayTestDesktop.h"
#include "tests/support/BlurredWallpaper.h"
#include "tests/support/InkContrast.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>

namespace tolvane {
namespace {

constexpr double scale = 3;  // pixels per point: glyph stems cover whole pixels

// Keeps the text items `keep` says, everywhere in the drawing.
void keepText(std::vector<platform::DisplayItem>& items, const std::function<bool(const platform::TextItem&)>& keep) {
  std::erase_if(items, [&keep](const platform::DisplayItem& item) {
    const auto* text = std::get_if<platform::TextItem>(&item.value);
    return text != nullptr && !keep(*text);
  });
  for (platform::DisplayItem& item : items) {
    if (auto* layer = std::get_if<platform::Layer>(&item.value)) keepText(layer->items, keep);
  }
}

void collectText(const std::vector<platform::DisplayItem>& items, std::vector<platform::TextItem>& found) {
  for (const platform::DisplayItem& item : items) {
    if (const auto* text = std::get_if<platform::TextItem>(&item.value)) found.push_back(*text);
    if (const auto* layer = std::get_if<platform::Layer>(&item.value)) collectText(layer->items, found);
  }
}

QImage composited(const platform::DisplayList& drawing, platform::Size size, const QImage& behind,
                  platform::Color label) {
  QImage image = behind;
  QPainter painter(&image);
  painter.drawImage(0, 0, platform::QPainterRenderer(label).renderImage(drawing, size, scale));
  painter.end();
  return image;
}

struct TextContrast {
  std::string text;
  double owed;
  test::InkContrast ink;
};

// Each text of the drawing (the transcript's caret, a cursor, aside) alone
// over the drawing without text.
std::vector<TextContrast> measure(const platform::DisplayList& drawing, platform::Size size, const QImage& behind,
                                  platform::Color label) {
  std::vector<platform::TextItem> texts;
  collectText(drawing.items(), texts);
  platform::DisplayList bare = drawing;
  keepText(bare.items(), [](const platform::TextItem&) { return false; });
  const QImage ground = composited(bare, size, behind, label);
  std::vector<TextContrast> results;
  for (const platform::TextItem& text : texts) {
    if (text.text == TranscriptStyle::caret) continue;
    platform::DisplayList alone = drawing;
    keepText(alone.items(), [&text](const platform::TextItem& other) { return other == text; });
    const QImage with = composited(alone, size, behind, label);
    results.push_back({text.text, text.color.alpha < 0.8 ? 3.0 : 4.5,
                       test::inkContrast(with, with.rect(), [&ground](int x, int y) { return ground.pixelColor(x, y); })});
  }
  return results;
}

struct BackdropCase {
  platform::Backdrop kind;
  const char* name;
};
const BackdropCase backdrops[] = {{platform::Backdrop::blur, "blur"},
                              {platform::Backdrop::translucent, "translucent"},
                              {platform::Backdrop::opaque, "opaque"}};

// What the desktop shows under a panel of `pixels`.
struct Desktop {
  std::string name;
  QImage under;
};

std::vector<Desktop> desktopsBehind(platform::Backdrop kind, bool dark, QSize pixels) {
  std::vector<Desktop> desktops;
  if (kind == platform::Backdrop::blur) {
    for (const test::WallpaperCase& wallpaper : test::wallpapers) {
      desktops.push_back({wallpaper.name, test::blurredWallpaper(wallpaper.kind, pixels, scale)});
    }
    return desktops;
  }
  for (const QColor colour : {dark ? QColor(255, 255, 255) : QColor(0, 0, 0), QColor(128, 128, 128)}) {
    QImage plain(pixels, QImage::Format_ARGB32_Premultiplied);
    plain.fill(colour);
    desktops.push_back({colour.name().toStdString(), plain});
  }
  return desktops;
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
    std::map<double, double> lowest{{4.5, 100}, {3.0, 100}};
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
        const QSize pixels(static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale)));
        for (const Desktop& desktop : desktopsBehind(backdrop.kind, dark, pixels)) {
          const std::vector<TextContrast> texts = measure(panel.drawing, size, desktop.under, appearance.labelColor());
          ASSERT_FALSE(texts.empty());
          std::map<double, double> here{{4.5, 100}, {3.0, 100}};
          for (const TextContrast& text : texts) {
            SCOPED_TRACE("\"" + text.text + "\" over " + desktop.name);
            EXPECT_GE(text.ink.ratio, text.owed);
            if (text.ink.ratio > 1) {
              EXPECT_EQ(text.ink.darker, !dark && !alwaysLight) << "the text takes the opposite lightness of its ground";
            }
            here[text.owed] = std::min(here[text.owed], text.ink.ratio);
            lowest[text.owed] = std::min(lowest[text.owed], text.ink.ratio);
          }
          if (backdrop.kind == platform::Backdrop::blur) {
            std::cout << "[ contrast ] " << testing::UnitTest::GetInstance()->current_test_info()->name() << " "
                      << (dark ? "dark" : "light") << ", blurred " << desktop.name << ": lowest " << here[4.5]
                      << ":1 (owing 4.5), " << here[3.0] << ":1 (owing 3)\n";
          }
        }
      }
    }
    std::cout << "[ contrast ] " << testing::UnitTest::GetInstance()->current_test_info()->name() << ": lowest "
              << lowest[4.5] << ":1 (owing 4.5), " << lowest[3.0] << ":1 (owing 3)\n";
  }
};

TEST_F(OverlayContrastTest, TheFailureNotice) {
  ErrorToastOverlay notice(settings, services());
  expectReadable([&] {
    notice.show("The selected microphone sent no sound. Check that it is the right input and that its level is up.");
    advance(0.5);
  });
}

TEST_F(OverlayContrastTest, TheTranscriptPanelsTextPlaceholderAndTally) {
  settings.hudDisplayMode = HUDDisplayMode::liveTranscript;
  TranscriptPanelOverlay transcript(settings, services());
  const std::function<void()> states[] = {
      [&] { transcript.update(EngineState::listening()); },  // "Listening…"
      [&] {
        transcript.update(EngineState::listening());
        transcript.setDraft("Hello there, this is what I said");
      },
      [&] {  // the words being inserted, slowly
        transcript.update(EngineState::listening());
        transcript.setDraft("Hello there, this is what I said");
        advance(1);
        transcript.setDraft("Hello there, this is what I meant to say");
        advance(1);
        transcript.update(EngineState::transcribing());
        transcript.setSlow(true);
      },
  };
  for (const auto& state : states) {
    expectReadable([&] {
      transcript.update(EngineState::idle());  // each dictation makes a new panel
      advance(2);
      state();
      advance(2);
    });
  }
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
