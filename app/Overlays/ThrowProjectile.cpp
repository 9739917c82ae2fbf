/*
 * Picks the projectile look for an indicator design. A symbol name is checked against the drawing
 * service's known names before it is used, and any design without a look of its own, or any custom
 * indicator, gets the shared default orb.
 */
#include "app/Overlays/ThrowProjectile.h"

#include "platform/symbols/SymbolImages.h"

#include <algorithm>

namespace tolvane {

ThrowProjectile ThrowProjectile::symbol(const std::string& name, platform::Color tint, double spin, double radius) {
  const auto& known = platform::symbolNames();
  // A linear search of the known names. An unknown name keeps the tint, spin and radius, but the
  // kind becomes orb and the name is left empty.
  const bool exists = std::find(known.begin(), known.end(), name) != known.end();
  return {exists ? Kind::symbol : Kind::orb, exists ? name : std::string(), tint, spin, radius};
}

const ThrowProjectile& ThrowProjectile::orb() {
  // One default-constructed instance, built on first use and handed out by reference to every
  // caller.
  static const ThrowProjectile shared{};
  return shared;
}

ThrowProjectile ThrowProjectile::forIndicator(IndicatorKind kind, bool custom) {
  using platform::Color;
  if (custom) return orb();
  switch (kind) {
    case IndicatorKind::whiteWave: return symbol("waveform", Color::rgb(0.8, 0.9, 1.0), 0, 15);
    case IndicatorKind::retroFox: return symbol("soccerball", Color::rgb(1.0, 0.78, 0.46), 2.6, 14);
    case IndicatorKind::retroDog: return symbol("tennisball.fill", Color::rgb(0.85, 0.98, 0.42), 2.2, 13);
    // The bullet is built directly and skips the name check, because it names no symbol.
    case IndicatorKind::realRevolver: return {Kind::bullet, {}, Color::rgb(1.0, 0.86, 0.55), 0, 11};
    case IndicatorKind::pianoKeys: return symbol("music.note", Color::rgb(0.86, 0.84, 1.0), 0.9, 14);
    // copperPan breaks out of the switch to the shared orb below.
    case IndicatorKind::copperPan: break;
  }
  return orb();
}

}  // namespace tolvane
