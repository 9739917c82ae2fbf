/*
 * Draws the pill each frame from the model. Changes of the slow flag and of the mode are found by
 * comparing the model with the values last drawn, and each change starts an eased transition at
 * the frame that notices it. The pill's width and the note's opacity move together, and the
 * indicator fades in after a mode change. Sprite and imported indicators go through one kept
 * sprite indicator that is updated rather than rebuilt, while the built-in wave shows the level
 * when listening and a pulse when processing.
 */
#include "app/Overlays/HUDView.h"

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "TolvaneKit/Dizuruvi/DizuruviPulse.h"
#include "TolvaneKit/Dizuruvi/DizuruviWaveform.h"
#include "app/Overlays/CustomIndicatorStore.h"
#include "app/Overlays/FrameCache.h"
#include "app/Overlays/IndicatorCatalogue.h"

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

const platform::Font kNoteFont{10.5, platform::Font::Weight::medium};

// Turns the content into a single layer that is moved to `origin` and given `opacity`.
platform::DisplayList placed(platform::DisplayList content, platform::Point origin, double opacity) {
  platform::Layer layer = content.takeAsLayer();
  layer.transform.translation = origin;
  layer.opacity = opacity;
  platform::DisplayList list;
  list.layer(std::move(layer));
  return list;
}

}  // namespace

// The change times start at minus infinity, so the first frame counts as long after any change.
HUDView::HUDView(const HUDModel& model, CustomIndicatorStore& store, FrameCache& cache, platform::TextMeasurer& text)
    : model_(model),
      store_(store),
      cache_(cache),
      text_(text),
      shownSlow_(model.slow.get()),
      slowChangedAt_(-std::numeric_limits<double>::infinity()),
      shownMode_(model.mode.get()),
      modeChangedAt_(-std::numeric_limits<double>::infinity()) {}

double HUDView::progress(double changedAt, double duration, double now, bool reduceMotion) const {
  // With reduced motion every transition is already at its end.
  if (reduceMotion) return 1;
  return kit::eased(kit::Animation::Curve::easeInOut, (now - changedAt) / duration);
}

platform::DisplayList HUDView::draw(platform::Size canvas, double now, bool reduceMotion) {
  const auto custom = model_.resolvedCustomIndicator(store_);
  const IndicatorKind kind = model_.indicatorKind.get();
  const HUDLayout layout = HUDLayout::make(model_.hudSize.get(), kind, custom);
  if (model_.slow.get() != shownSlow_) {
    shownSlow_ = model_.slow.get();
    slowChangedAt_ = now;
  }
  if (model_.mode.get() != shownMode_) {
    shownMode_ = model_.mode.get();
    modeChangedAt_ = now;
  }

  // The slow form: the pill widens and the note fades in beside the indicator
  // (and the reverse), together.
  const double slowProgress = progress(slowChangedAt_, slowAnimation, now, reduceMotion);
  // When slow turns on with widths of 113 and 251, the pill is 182 wide at progress 0.5 and the
  // note is at half opacity. Turning slow off runs the same path in reverse.
  const double noteOpacity = shownSlow_ ? slowProgress : 1 - slowProgress;
  const double fromWidth = shownSlow_ ? layout.normalWidth : layout.slowWidth;
  const double toWidth = shownSlow_ ? layout.slowWidth : layout.normalWidth;
  const double pillWidth = fromWidth + (toWidth - fromWidth) * slowProgress;
  const platform::Rect pill{(canvas.width - pillWidth) / 2, (canvas.height - layout.pillHeight) / 2, pillWidth,
                            layout.pillHeight};

  const double h = layout.indicatorHeight;
  const double indicatorWidth = h * HUDLayout::usableAspect(custom ? custom->aspectRatio
                                                                   : metadata(kind).renderedAspectRatio());
  const std::string note = slowNote;
  // The note is measured only while it is at least partly visible, so that the indicator and note
  // are centred in the pill as one block.
  const double noteWidth = noteOpacity > 0 ? text_.layout(note, kNoteFont).size.width : 0;
  const double stackWidth = indicatorWidth + (noteOpacity > 0 ? spacing + noteWidth : 0);
  const double left = pill.midX() - stackWidth / 2;
  // The slot is one point taller than the indicator.
  const platform::Rect slot{left, pill.midY() - (h + 1) / 2, indicatorWidth, h + 1};

  platform::DisplayList content;
  const double modeProgress = progress(modeChangedAt_, modeAnimation, now, reduceMotion);
  content.append(placed(indicator({0, 0, slot.width, slot.height}, h, now, reduceMotion, custom),
                        {slot.x, slot.y}, modeProgress));
  if (noteOpacity > 0) {
    const auto metrics = text_.metrics(kNoteFont);
    // The baseline is placed half the font's ascender minus descender from the pill's middle,
    // which centres the text vertically.
    const double baseline = pill.midY() + (metrics.ascender - metrics.descender) / 2;
    platform::Color colour = waveCore();
    colour.alpha = 0.92 * noteOpacity;
    content.text(note, {slot.maxX() + spacing, baseline}, kNoteFont, colour);
  }
  // Corner placement is chromeless, so the rim, clip and glow are left out there.
  return pillChrome(std::move(content), pill, waveHalo(), !model_.chromeless.get());
}

platform::DisplayList HUDView::indicator(const platform::Rect& slot, double height, double now, bool reduceMotion,
                                         const std::optional<CustomIndicator>& custom) {
  const IndicatorKind kind = model_.indicatorKind.get();
  const HUDMode mode = model_.mode.get();
  if (custom || isSprite(kind)) {
    // The sprite indicator is kept between frames and updated in place, so its playback goes on
    // across frames.
    if (sprite_) {
      sprite_->update(kind, mode, height, custom, now);
    } else {
      sprite_.emplace(kind, mode, height, custom, now);
    }
    return sprite_->draw(slot, now, reduceMotion, sprite_->frames(cache_, store_));
  }
  // Leaving sprite rendering drops the kept sprite, so a later sprite design starts afresh.
  sprite_.reset();
  const platform::Size size{slot.width, height};
  platform::DisplayList drawing;
  if (mode == HUDMode::listening) {
    // A level that is not a number counts as silence here; the meter never
    // hands one on, but a stray one must not fill the wave.
    const double level = std::isfinite(model_.audioLevel.get()) ? model_.audioLevel.get() : 0;
    drawing = kit::DizuruviWaveform{level, 5, waveHalo(), waveCore(), 3, height}.frame(size, now);
  } else {
    drawing = kit::DizuruviPulse{waveHalo(), waveCore(), height}.frame(size, now);
  }
  // The wave or pulse, drawn at the indicator height, is centred vertically in the slot, which is
  // one point taller.
  return placed(std::move(drawing), {slot.x, slot.y + (slot.height - height) / 2}, 1);
}

platform::DisplayList HUDView::pillChrome(platform::DisplayList content, const platform::Rect& pill,
                                          const platform::Color& halo, bool enabled) {
  if (!enabled) return content;
  // The stroke is inset by half its width so that it lies wholly inside the pill: 0.375 on each
  // side for a width of 0.75.
  constexpr double rimWidth = 0.75;
  const platform::Rect rim{pill.x + rimWidth / 2, pill.y + rimWidth / 2, pill.width - rimWidth,
                           pill.height - rimWidth};
  platform::Color rimColour = halo;
  rimColour.alpha *= 0.3;
  content.stroke(platform::Path::roundedRect(rim, rim.height / 2), rimColour,
                 {rimWidth, platform::StrokeStyle::Cap::butt, platform::StrokeStyle::Join::miter, 10});
  platform::Layer layer = content.takeAsLayer();
  // The clip is a capsule, with a radius of half the pill's height.
  layer.clips.push_back(platform::Path::roundedRect(pill, pill.height / 2));
  platform::Color glow = halo;
  glow.alpha *= 0.22;
  layer.shadows.push_back({glow, 8, {0, 0}});
  platform::DisplayList list;
  list.layer(std::move(layer));
  return list;
}

}  // namespace tolvane
