#include "app/Windows/ShortcutKeyFilter.h"

#include "app/Windows/ShortcutRecorder.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/X11KeyNaming.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace tolvane {

ShortcutKeyFilter::ShortcutKeyFilter(ShortcutRecorder& recorder, const std::string& fnKeysymName)
    : recorder_(recorder), fnKeysym_(platform::keysymNamed(fnKeysymName).value_or(platform::controlRKeysym)) {
  if (QGuiApplication::platformName() == "xcb") display_ = platform::openKeyboardDisplay();
}

ShortcutKeyFilter::~ShortcutKeyFilter() {
  platform::closeKeyboardDisplay(display_);
}

void ShortcutKeyFilter::reset() { held_.clear(); }

std::uint64_t ShortcutKeyFilter::heldFlags() const {
  std::uint64_t flags = 0;
  for (const auto& [keycode, flag] : held_) flags |= flag;
  return flags;
}

bool ShortcutKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
    return QObject::eventFilter(watched, event);
  }
  if (!recorder_.isRecording()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A key event meets the filter first on its way to the window; consumed
  // there it reaches no widget. An accepted shortcut override keeps the
  // window's shortcuts from taking the key.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (key->isAutoRepeat()) return true;
  const unsigned keycode = key->nativeScanCode();
  std::uint32_t keysym = platform::unshiftedKeysym(display_, keycode);
  if (keysym == 0) keysym = key->nativeVirtualKey();
  const platform::NamedKey named = platform::nameX11Key(keysym, keycode, fnKeysym_);

  if (type == QEvent::KeyPress) {
    if (named.modifierFlag == platform::keyflags::capsLock) {
      recorder_.flagsChanged(heldFlags());
    } else if (named.modifierFlag != 0) {
      held_[keycode] = named.modifierFlag;
      recorder_.flagsChanged(heldFlags());
    } else {
      const std::optional<std::string> characters = platform::keysymCharacters(keysym);
      recorder_.keyDown(named.keyCode, heldFlags(),
                        characters ? std::optional<std::string_view>(*characters) : std::nullopt);
    }
    return true;
  }
  // A release: of a modifier seen down, or of one held since before recording.
  if (held_.erase(keycode) > 0 || named.modifierFlag != 0) recorder_.flagsChanged(heldFlags());
  return true;
}

}  // namespace tolvane
