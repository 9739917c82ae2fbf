#pragma once
// Hands the shortcut recorder every key event of the application while it
// records, in the system's key codes and flag bits as the global key tap
// names them (the key standing for fn included), and swallows them, so no
// recorded key reaches a field or button of the window. Modifier presses
// and releases become flag changes; key repeats are swallowed unseen.
//
// Install it on the application while recording and remove it after. On
// X11 keys are named from the display's keyboard mapping; elsewhere from
// the keysym the event carries. Main thread only.

#include <QObject>

#include <cstdint>
#include <map>
#include <string>

typedef struct _XDisplay Display;

namespace tolvane {

class ShortcutRecorder;

class ShortcutKeyFilter final : public QObject {
public:
  // `fnKeysymName`: the X keysym name of the key that stands for fn.
  ShortcutKeyFilter(ShortcutRecorder& recorder, const std::string& fnKeysymName);
  ~ShortcutKeyFilter() override;

  // Forgets the modifiers seen down: call when recording starts.
  void reset();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::uint64_t heldFlags() const;

  ShortcutRecorder& recorder_;
  std::uint32_t fnKeysym_;
  Display* display_ = nullptr;
  // X key code → the flag its modifier holds down.
  std::map<unsigned, std::uint64_t> held_;
};

}  // namespace tolvane
