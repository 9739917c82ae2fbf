/*
 * Tests TranscriptPanelView's drawing in two ways: against a fake text measurer with deterministic
 * widths, and through an offscreen Qt renderer. Each fixture owns a model, a measurer and a view
 * built from both. Tests change model fields and then call draw, which returns a display list. The
 * helpers flatten nested layers to find text runs by their exact string, and they treat the first
 * top-level Layer as the one carrying the transcript's shadows and fade mask. The grab tests
 * render at twice the point scale, probe the alpha and hue of pixels, and save the images under a
 * grabs folder.
 */
#include "app/Overlays/TranscriptPanelView.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "app/Overlays/TranscriptFit.h"
#include "app/Overlays/TranscriptStyle.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/QPainterRenderer.h"
#include "platform/text/FakeTextMeasurer.h"
#include "platform/text/QtTextMeasurer.h"
#include "tests/support/QtOffscreen.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tolvane {
namespace transcript_panel_view_tests {

using platform::Color;
using platform::DisplayItem;
using platform::Layer;
using platform::TextItem;
namespace Style = TranscriptStyle;

// Depth-first: each item is visited before the contents of a Layer, so runs come out in drawing
// order, nested layers included.
template <class Visit>
void walk(const std::vector<DisplayItem>& items, const Visit& visit) {
  for (const auto& item : items) {
    visit(item);
    // Without this recursion, runs inside the text layer would never be seen.
    if (const auto* layer = std::get_if<Layer>(&item.value)) walk(layer->items, visit);
  }
}

// Copies every TextItem in drawing order. During a cross-fade the old and new drawings both
// contribute, so the same string can appear twice.
std::vector<TextItem> texts(const platform::DisplayList& list) {
  std::vector<TextItem> found;
  walk(list.items(), [&](const DisplayItem& item) {
    if (const auto* text = std::get_if<TextItem>(&item.value)) found.push_back(*text);
  });
  return found;
}

// The layer holding the transcript's runs.
const Layer* textLayer(const platform::DisplayList& list) {
  // Scans only the top level and returns the first Layer, or nullptr if there is none. Tests
  // dereference the result directly, so they assume a layer was drawn. During a cross-fade this is
  // the outgoing layer.
  for (const auto& item : list.items()) {
    if (const auto* layer = std::get_if<Layer>(&item.value)) return layer;
  }
  return nullptr;
}

class TranscriptPanelViewTest : public testing::Test {
protected:
  // The fourth argument of draw is always false in these tests.
  platform::DisplayList draw(double now = 100, bool reduceMotion = false) {
    return view.draw(canvas, now, reduceMotion, false);
  }
  // Returns the first run whose text matches exactly. If a run was split differently from the
  // expected string, the lookup yields nullopt.
  std::optional<TextItem> run(const platform::DisplayList& list, const std::string& text) {
    for (const auto& item : texts(list)) {
      if (item.text == text) return item;
    }
    return std::nullopt;
  }

  // model and measurer are declared before view, so both exist when view is constructed from them.
  TranscriptPanelModel model;
  platform::FakeTextMeasurer measurer;
  TranscriptPanelView view{model, measurer};
  platform::Size canvas{400, 100};
};

TEST_F(TranscriptPanelViewTest, ThePlaceholderIsDimmedWithoutGlowAndKeepsItsCaret) {
  model.placeholder = true;
  model.text = std::string("ignored");
  const auto list = draw();
  const auto items = texts(list);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Listening\u2026");
  EXPECT_EQ(items[0].color, kit::Dizuruvi::ink.withOpacity(TranscriptPanelView::faintestInk));
  EXPECT_EQ(items[1].text, Style::caret);
  // The caret starts exactly where the placeholder ends, at its fake width for a 16-point font.
  EXPECT_EQ(items[1].origin.x, items[0].origin.x + platform::FakeTextMeasurer::width("Listening\u2026", {16}));
  EXPECT_TRUE(textLayer(list)->shadows.empty());
}

TEST_F(TranscriptPanelViewTest, TextGlowsAndTheCorrectedTailTakesThePulseInk) {
  model.text = std::string("I think we could go");
  model.pulseFrom = 11;
  model.pulseStart = 100.0;
  const auto list = draw(100.5);
  // The pulse 0.5 s after its start is (1 − 0.5/0.8)^1.2 = 0.375^1.2 ≈ 0.31.
  const double pulse = std::pow(1 - 0.5 / 0.8, 1.2);
  const auto head = run(list, "I think we");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->color, kit::Dizuruvi::ink.withOpacity(0.92));
  const auto tail = run(list, " could go");
  ASSERT_TRUE(tail) << "the space before the corrected word goes with it";
  EXPECT_EQ(tail->color, Style::pulseInk(pulse, false).withOpacity(0.92));
  EXPECT_EQ(tail->origin.x, head->origin.x + platform::FakeTextMeasurer::width("I think we", {16}));
  const auto& shadows = textLayer(list)->shadows;
  // There are two ink glows, with radii 3 and 8, plus a halo whose opacity scales with the pulse:
  // about 0.31 × 0.34 ≈ 0.105 here.
  ASSERT_EQ(shadows.size(), 3u);
  EXPECT_EQ(shadows[0], (platform::Shadow{kit::Dizuruvi::ink.withOpacity(0.28), 3, {}}));
  EXPECT_EQ(shadows[1], (platform::Shadow{kit::Dizuruvi::ink.withOpacity(0.16), 8, {}}));
  EXPECT_EQ(shadows[2], (platform::Shadow{Style::pulseHalo().withOpacity(pulse * 0.34), 7, {}}));

  // A split beyond the text leaves it all in the normal ink while the halo shows.
  model.pulseFrom = 99;
  // The whole string is a single run, yet there are still three shadows, because the halo depends
  // on the pulse's timing and not on the split.
  const auto beyond = draw(100.5);
  EXPECT_TRUE(run(beyond, "I think we could go"));
  EXPECT_EQ(textLayer(beyond)->shadows.size(), 3u);
  // Split at 0: all of it pulses.
  model.pulseFrom = -3;
  EXPECT_EQ(run(draw(100.5), "I think we could go")->color, Style::pulseInk(pulse, false).withOpacity(0.92));
}

TEST_F(TranscriptPanelViewTest, CaretBreathesUntilCaptureEnds) {
  model.text = std::string("hello");
  const double s = 100;
  // The caret breathes between 0.26 and 0.70 opacity as a sine of time at 2.2 radians per second.
  // With reduced motion it is held at 0.5.
  EXPECT_NEAR(view.caretOpacity(s, false), 0.26 + 0.44 * (0.5 + 0.5 * std::sin(2.2 * s)), 1e-12);
  EXPECT_EQ(view.caretOpacity(s, true), 0.5);
  EXPECT_TRUE(view.isMoving(false, 100));
  EXPECT_FALSE(view.isMoving(true, 100));
  // Finalizing hides the caret entirely and, as checked below, dims the text from 0.92 to 0.72.
  model.finalizing = true;
  EXPECT_EQ(view.caretOpacity(s, false), 0);
  EXPECT_EQ(view.caretOpacity(s, true), 0);
  EXPECT_FALSE(view.isMoving(false, 100)) << "finalized text without a pulse is a still frame";
  model.pulseStart = 100.0;
  EXPECT_TRUE(view.isMoving(false, 100));
  // Even with a pulse start set, reduced motion gives a strength of 0.
  EXPECT_EQ(view.pulseStrength(100, true), 0) << "no pulse with reduced motion";
  model.pulseStart = std::nullopt;
  const auto list = draw();
  EXPECT_EQ(run(list, "hello")->color.alpha, kit::Dizuruvi::ink.withOpacity(0.72).alpha);
  EXPECT_EQ(run(list, Style::caret)->color.alpha, 0);
}

TEST_F(TranscriptPanelViewTest, AnAnimatedChangeCrossFadesFromTheLastDrawing) {
  model.text = std::string("hello");
  const auto before = draw(100);
  // The change starts at 100, and the model switches to finalizing before the next draw, so the
  // two drawings differ.
  view.animateChange(100);
  model.finalizing = true;
  const auto middle = draw(100.09);
  ASSERT_EQ(middle.items().size(), 2u);
  const auto& from = std::get<Layer>(middle.items()[0].value);
  const auto& to = std::get<Layer>(middle.items()[1].value);
  // The outgoing layer holds exactly the items of the previous drawing, so the view keeps its last
  // display list.
  EXPECT_EQ(from.items, before.items());
  // At 0.09 s into the change, the two layers are evenly weighted.
  EXPECT_NEAR(from.opacity, 0.5, 1e-9);
  EXPECT_NEAR(to.opacity, 0.5, 1e-9);
  // run finds the old layer's copy first, because walk visits the outgoing layer before the
  // incoming one.
  EXPECT_EQ(run(middle, "hello")->color, kit::Dizuruvi::ink.withOpacity(0.92)) << "the old drawing first";
  EXPECT_TRUE(view.isMoving(false, 100.09)) << "finalized, but still cross-fading";
  // By 0.2 s the fade has ended, and only the finalized drawing remains, at 0.72.
  const auto after = draw(100.2);
  EXPECT_EQ(run(after, "hello")->color, kit::Dizuruvi::ink.withOpacity(0.72));
  EXPECT_EQ(texts(after).size(), 2u) << "the text and the caret, once";
  EXPECT_FALSE(view.isMoving(false, 100.2));

  view.animateChange(200);
  model.finalizing = false;
  // With reduced motion, a change produces no second copy of the runs.
  EXPECT_EQ(texts(draw(200.05, true)).size(), 2u) << "no cross-fade with reduced motion";
}

TEST_F(TranscriptPanelViewTest, FooterShowsTheBadgeAndTheSlowNote) {
  model.text = std::string("hello");
  model.wordsChanged = 2;
  // With only changed words and nothing added, no badge is drawn.
  EXPECT_FALSE(run(draw(), "words")) << "changes alone show no badge";
  model.wordsAdded = 12;
  model.wordsChanged = 3;
  auto list = draw();
  ASSERT_TRUE(run(list, "words"));
  // The badge starts at the left padding. Its plus sign and count take the added colour, and its
  // minus sign and count take the changed colour, in the medium 11-point footer font.
  EXPECT_EQ(run(list, "words")->origin.x, Style::hPadding);
  EXPECT_EQ(run(list, "+")->color, Style::added(false));
  EXPECT_EQ(run(list, "12")->color, Style::added(false));
  EXPECT_EQ(run(list, "\u2212")->color, Style::changed(false));
  EXPECT_EQ(run(list, "3")->color, Style::changed(false));
  EXPECT_EQ(run(list, "12")->font, (platform::Font{11, platform::Font::Weight::medium}));
  EXPECT_FALSE(run(list, TranscriptPanelView::slowNote));

  model.wordsAdded = 0;
  model.wordsChanged = 0;
  model.slow = true;
  list = draw();
  EXPECT_FALSE(run(list, "words"));
  const auto note = run(list, TranscriptPanelView::slowNote);
  ASSERT_TRUE(note);
  // The slow note is right-aligned: its origin plus its fake width lands at the canvas width minus
  // hPadding.
  EXPECT_NEAR(note->origin.x + platform::FakeTextMeasurer::width(note->text, note->font), canvas.width - Style::hPadding,
              1e-9);
  model.finalizing = true;
  model.wordsAdded = 1;
  // Finalizing leaves the tally colours unchanged but dims the "words" label to the faintest ink.
  EXPECT_EQ(run(draw(), "1")->color, Style::added(false)) << "the tally keeps its colour while the text is inserted";
  EXPECT_EQ(run(draw(), "words")->color, kit::Dizuruvi::ink.withOpacity(TranscriptPanelView::faintestInk));
}

TEST_F(TranscriptPanelViewTest, TrimmedTextFadesAtItsTop) {
  model.text = std::string("hello");
  EXPECT_FALSE(textLayer(draw())->mask);
  model.isTrimmed = true;
  const auto list = draw();
  const auto& mask = textLayer(list)->mask;
  ASSERT_TRUE(mask);
  // f is the fade height as a fraction of the text block, which is 100 − 26 points high: 16 × 0.85
  // / 74 ≈ 0.184. The mask is clear at 0, reaches 0.3 at 0.55 f and is opaque at f.
  const double f = 16 * 0.85 / (100 - 26);
  EXPECT_EQ(mask->stops, (std::vector<platform::GradientStop>{
                             {0, Color::black(0)}, {0.55 * f, Color::black(0.3)}, {f, Color::black(1)}}));
  canvas = {400, 26.5};
  // A 26.5-point canvas leaves a 0.5-point block, so f would exceed 1. The last stop is held at 1.
  EXPECT_EQ(textLayer(draw())->mask->stops.back().location, 1) << "a block 1 point high or less counts as 1";
}

// Offscreen grabs with the fonts the application uses.
class TranscriptPanelGrabTest : public testing::Test {
protected:
  // Runs once before any grab test, so the Qt renderer and measurer have an offscreen application
  // to work in.
  static void SetUpTestSuite() { test::ensureOffscreenApplication(); }

  // Renders at time 100 without reduced motion, using the light-appearance label colour. With
  // scale 2, one point covers two pixels. The folder is created first so that saving the image can
  // succeed.
  QImage grab(double scale = 2) {
    std::filesystem::create_directories("grabs");
    return platform::QPainterRenderer(platform::labelColor(false)).renderImage(view.draw(canvas, 100, false, false),
                                                                                 canvas, scale);
  }

  TranscriptPanelModel model;
  platform::QtTextMeasurer measurer;
  TranscriptPanelView view{model, measurer};
  platform::Size canvas;
};

TEST_F(TranscriptPanelGrabTest, HelloWorldAtSixteenPoints) {
  // 36 is the total horizontal padding: the fit width is 560 − 36, and the canvas adds the 36
  // back, with a minimum of 240 points.
  const auto fit = TranscriptFit::fit("hello world", 560 - 36, 16, measurer);
  ASSERT_TRUE(fit);
  model.text = fit->text;
  model.centered = true;
  canvas = {std::max(240.0, fit->contentWidth + 36), Style::height(measurer, 1, 16, false)};
  const QImage image = grab();
  image.save("grabs/transcript-hello-world.png");
  ASSERT_EQ(image.width(), static_cast<int>(canvas.width * 2));

  // The border: white at 0.16 along the top edge, nothing inside it.
  const QColor edge = image.pixelColor(image.width() / 2, 0);
  EXPECT_NEAR(edge.alphaF(), 0.16, 0.03);
  EXPECT_EQ(edge.red(), 255);
  EXPECT_LT(image.pixelColor(image.width() / 2, 6).alpha(), 3);

  // The caret is a full-height bar after the text: lit below the baseline,
  // where none of "hello world" reaches.
  const auto layout = measurer.layout(fit->text + Style::caret, Style::measuringFont(16), canvas.width - 36, 3);
  ASSERT_EQ(layout.lines.size(), 1u);
  // The line is centred within the padded width.
  const double lineX = Style::hPadding + (canvas.width - 36 - layout.lines[0].frame.width) / 2;
  const double textEnd = lineX + measurer.layout("hello world", Style::measuringFont(16), INFINITY, 0).size.width;
  // The row 2 points below the baseline, converted to pixels.
  const int belowBaseline = static_cast<int>((Style::vPadding + layout.lines[0].baseline + 2) * 2);
  int litColumns = 0;
  // Skips 4 pixels at each side to stay clear of the border.
  for (int x = 4; x < image.width() - 4; ++x) {
    // Columns with alpha above 60 count as lit. Each one must lie to the right of where the text
    // ends, in pixels.
    if (image.pixelColor(x, belowBaseline).alpha() > 60) {
      EXPECT_GT(x, textEnd * 2) << "only the caret reaches below the baseline";
      ++litColumns;
    }
  }
  EXPECT_GT(litColumns, 0) << "the caret's column is lit";
}

TEST_F(TranscriptPanelGrabTest, PlaceholderIsDimAndNewWordsAreGreen) {
  canvas = {300, Style::height(measurer, 1, 16, true)};
  // Left of the caret, which breathes on its own.
  const int right = static_cast<int>(
      (Style::hPadding + measurer.layout("Listening\u2026", Style::measuringFont(16), INFINITY, 0).size.width) * 2);
  auto brightest = [right](const QImage& image, int top, int bottom) {
    int alpha = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 4; x < right; ++x) alpha = std::max(alpha, image.pixelColor(x, y).alpha());
    }
    return alpha;
  };
  // The text band runs from the top padding to 16 points below it, in pixels, skipping its first 2
  // pixel rows.
  const int textTop = static_cast<int>(Style::vPadding * 2) + 2;
  const int textBottom = static_cast<int>((Style::vPadding + 16) * 2);
  model.placeholder = true;
  const QImage placeholder = grab();
  placeholder.save("grabs/transcript-placeholder.png");
  model.placeholder = false;
  model.text = std::string("Listening\u2026");
  const QImage text = grab();
  EXPECT_GT(brightest(placeholder, textTop, textBottom), 40);
  // The placeholder may be no brighter than 0.85 of the faintest ink, plus a tolerance of 6.
  EXPECT_LT(brightest(placeholder, textTop, textBottom), 0.85 * TranscriptPanelView::faintestInk * 255 + 6);
  // The same string drawn as real text must exceed 0.85 × 0.80 × 255 ≈ 173.
  EXPECT_GT(brightest(text, textTop, textBottom), 0.85 * 0.80 * 255);

  model.wordsAdded = 3;
  const QImage badge = grab();
  badge.save("grabs/transcript-badge.png");
  int green = 0;
  // Counts clearly green pixels below the text band: alpha above 100, with green at least 60 above
  // red and 30 above blue.
  for (int y = textBottom; y < badge.height(); ++y) {
    for (int x = 0; x < badge.width(); ++x) {
      const QColor c = badge.pixelColor(x, y);
      if (c.alpha() > 100 && c.green() > c.red() + 60 && c.green() > c.blue() + 30) ++green;
    }
  }
  EXPECT_GT(green, 4) << "the added count is drawn in the added colour";
}

}  // namespace transcript_panel_view_tests
}  // namespace tolvane
