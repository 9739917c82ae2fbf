#pragma once
// Knowing when the application that receives our typed keys has read them.
//
// An X client turns a key code into a character when it gets to the key
// event, with the keyboard map as the server holds it then. A borrowed key
// code may therefore carry another character only once the application has
// read every event typed on it. The X server cannot tell; the application
// can: a window that lists _NET_WM_PING in WM_PROTOCOLS answers a ping
// client message by sending it back to the root window, and it reads its
// events in order, so an answer to a ping sent after a key means that key
// has been read. Toolkit windows (Qt, GTK, browsers) answer pings; window
// managers rely on it to notice hung applications.
//
// An application that answers no pings (or no window with the focus) gets a
// fixed `grace` after the key instead. One that answers pings but stops
// answering for `answerLimit` (hung, or its window went away) is treated
// the same way from then on, so typing never waits forever.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>

namespace platform {

class X11ReadReceipts {
public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds grace{2000};
  static constexpr std::chrono::milliseconds answerLimit{10000};

  // A point in the stream of typed keys.
  struct Mark {
    Window target = None;     // the window pinged; None when no ping was sent
    std::uint32_t ping = 0;   // the ping sent right after the keys
    Clock::time_point sent{};
  };

  explicit X11ReadReceipts(Display* display);
  ~X11ReadReceipts();
  X11ReadReceipts(const X11ReadReceipts&) = delete;
  X11ReadReceipts& operator=(const X11ReadReceipts&) = delete;

  // Finds the window that receives key events now: the focus window or its
  // nearest ancestor with WM_PROTOCOLS, pinged only when that lists
  // _NET_WM_PING. Call before typing a run of keys.
  void findTarget();

  // Marks the keys sent so far, pinging the target when it answers pings.
  Mark markSent();

  // True once the keys before `mark` have certainly been read, as far as the
  // answers collected so far tell.
  bool isRead(const Mark& mark);

  // Blocks until isRead(mark), reading answers as they come.
  void waitUntilRead(const Mark& mark);

  // Reads the answers that have arrived, without blocking.
  void collectAnswers();

  // While false, answers are not listened for (root window events are not
  // selected, so none pile up between texts).
  void listen(bool on);

private:
  struct Target {
    std::uint32_t sent = 0;
    std::uint32_t answered = 0;
    Clock::time_point lastProgress{};
    bool reportedStall = false;
  };

  // When `mark` counts as read if nothing more is answered.
  Clock::time_point fallbackTime(const Mark& mark) const;

  Display* display_;
  Window root_;
  Atom protocols_;
  Atom ping_;
  XID token_;
  Window target_ = None;
  bool listening_ = false;
  std::uint32_t nextPing_ = 0;
  std::map<Window, Target> targets_;
};

}  // namespace platform
