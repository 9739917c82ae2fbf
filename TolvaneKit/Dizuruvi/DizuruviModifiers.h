#pragma once
// The glow, glass rim, glass pill and materialize effects as display-list
// helpers: each takes a view's drawing and its bounds (in the view's points)
// and returns the drawing with the effect, as one layer.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "TolvaneKit/Dizuruvi/GlassFrameKey.h"
#include "platform/graphics/DisplayList.h"

namespace tolvane::kit {

// Two shadows without offset: the colour at opacity 0.55 with `radius`, and
// around it the colour at opacity 0.22 with twice the radius.
platform::Layer dizuruviGlow(platform::DisplayList content, double radius, platform::Color color = Dizuruvi::accent);

// The glass rim: a 0.75-point stroke inside the rounded edge (continuous
// corners) in `border` at `borderOpacity`, everything clipped to that shape;
// no fill, so the view's own background shows. `frameInWindow` is where the
// bounds lie in global coordinates; it is reported into `frames` (a
// GlassFrameKey value being reduced), when given.
platform::Layer dizuruviGlass(platform::DisplayList content, const platform::Rect& bounds,
                              platform::Color border = platform::Color::white(), double borderOpacity = 0.18,
                              double cornerRadius = Dizuruvi::cornerRadius, GlassFrameKey::Value* frames = nullptr,
                              const platform::Rect& frameInWindow = {});

// The glass pill: a capsule filled with the void colour at 0.82 behind the
// content, the same rim on top, clipped to the capsule. Reports no frame.
platform::Layer dizuruviGlassPill(platform::DisplayList content, const platform::Rect& bounds,
                                  platform::Color border = platform::Color::white(), double borderOpacity = 0.18);

// The appear/disappear effect: full size, sharp and opaque when visible; 80 %
// size, blurred by 26 points and transparent when not. It is a rendering
// effect: the view keeps its full size in the layout either way.
struct DizuruviMaterialize {
  bool isVisible = true;

  struct Effect {
    double scale;
    double blurRadius;
    double opacity;
    bool operator==(const Effect&) const = default;
  };

  // The effect's resting values for `isVisible`.
  Effect effect() const;
  // The values `elapsed` seconds into a change from `from` to this state,
  // following Dizuruvi::Motion::materialize.
  Effect effect(const DizuruviMaterialize& from, double elapsed) const;
  // `content` under `effect`, scaled about the centre of `bounds`.
  static platform::Layer apply(platform::DisplayList content, const platform::Rect& bounds, const Effect& effect);
};

}  // namespace tolvane::kit
