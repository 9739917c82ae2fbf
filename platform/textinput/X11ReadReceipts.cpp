/*
 * Tells when a window has read the keys typed into it by pinging it after them and tracking, per
 * window, the last ping sent and the highest one answered. findTarget picks the window, markSent
 * pings it and returns a Mark, collectAnswers drains the connection's event queue into those
 * counts, and isRead and waitUntilRead compare a Mark with them or fall back to a deadline. The
 * first ping starts listening on the root window; listen(false) stops it and drops every window's
 * counts.
 */
#include "platform/textinput/X11ReadReceipts.h"

#include "platform/log/SystemLog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>

namespace platform {

namespace {

// Pings carry this in their fourth word, which answers echo: it tells our
// pings' answers from those to the window manager's own pings (zero there),
// and the token — an X resource id of this connection, unique on the server —
// tells them from another typing connection's.
constexpr int tokenWord = 3;

}  // namespace

X11ReadReceipts::X11ReadReceipts(Display* display)
    : display_(display),
      root_(DefaultRootWindow(display)),
      protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      ping_(XInternAtom(display, "_NET_WM_PING", False)),
      token_(XAllocID(display)) {}

X11ReadReceipts::~X11ReadReceipts() { listen(false); }

void X11ReadReceipts::listen(bool on) {
  if (on == listening_) return;
  listening_ = on;
  // Answers go to the root window with the structure or the substructure
  // mask, depending on the toolkit; either selection receives them.
  XSelectInput(display_, root_, on ? SubstructureNotifyMask | StructureNotifyMask : NoEventMask);
  // Once the counts are dropped, older marks find no target and count as read at sent + grace.
  if (!on) targets_.clear();
}

void X11ReadReceipts::findTarget() {
  target_ = None;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // PointerRoot focus names no single window, so nothing is pinged.
  if (focus == None || focus == PointerRoot) return;
  for (Window window = focus; window != None && window != root_;) {
    Atom* atoms = nullptr;
    int count = 0;
    // The walk stops at the first window with WM_PROTOCOLS, whether or not it lists the ping;
    // target_ stays None when it does not.
    if (XGetWMProtocols(display_, window, &atoms, &count) != 0) {
      const bool answersPings = std::find(atoms, atoms + count, ping_) != atoms + count;
      XFree(atoms);
      if (answersPings) target_ = window;
      return;
    }
    Window rootOfTree = None, parent = None;
    Window* children = nullptr;
    unsigned childCount = 0;
    // If the tree cannot be queried, target_ stays None and marks fall back to the grace period.
    if (XQueryTree(display_, window, &rootOfTree, &parent, &children, &childCount) == 0) return;
    if (children != nullptr) XFree(children);
    window = parent;
  }
}

X11ReadReceipts::Mark X11ReadReceipts::markSent() {
  Mark mark;
  mark.sent = Clock::now();
  if (target_ == None) return mark;
  listen(true);
  // Zero is skipped on wraparound: answered starts at 0, so a ping numbered 0 would count as
  // answered before it is sent.
  if (++nextPing_ == 0) ++nextPing_;
  XEvent event{};
  XClientMessageEvent& message = event.xclient;
  message.type = ClientMessage;
  message.window = target_;
  message.message_type = protocols_;
  message.format = 32;
  message.data.l[0] = static_cast<long>(ping_);
  message.data.l[1] = static_cast<long>(nextPing_);
  // The answer echoes this word, which collectAnswers uses to find the window's counts.
  message.data.l[2] = static_cast<long>(target_);
  message.data.l[tokenWord] = static_cast<long>(token_);
  XSendEvent(display_, target_, False, NoEventMask, &event);

  Target& target = targets_[target_];
  // Example: answers caught up at 0 s and the next ping goes out at 30 s; the answerLimit wait
  // then counts from 30 s, not from 0 s.
  if (target.answered == target.sent) target.lastProgress = mark.sent;  // the wait for an answer starts now
  target.sent = nextPing_;
  mark.target = target_;
  mark.ping = nextPing_;
  return mark;
}

void X11ReadReceipts::collectAnswers() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != ClientMessage) continue;  // the root window's other news
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type != protocols_ || message.format != 32 ||
        static_cast<Atom>(message.data.l[0]) != ping_ ||
        static_cast<XID>(message.data.l[tokenWord]) != token_)
      continue;
    const auto found = targets_.find(static_cast<Window>(message.data.l[2]));
    if (found == targets_.end()) continue;
    const auto answered = static_cast<std::uint32_t>(message.data.l[1]);
    // Only numbers above the last answer and not above the last ping sent count, so stale or
    // repeated answers change nothing.
    if (answered > found->second.answered && answered <= found->second.sent) {
      found->second.answered = answered;
      found->second.lastProgress = Clock::now();
      found->second.reportedStall = false;
    }
  }
}

X11ReadReceipts::Clock::time_point X11ReadReceipts::fallbackTime(const Mark& mark) const {
  if (mark.target == None) return mark.sent + grace;
  const auto found = targets_.find(mark.target);
  if (found == targets_.end()) return mark.sent + grace;
  // Example: mark sent at 100 s, last progress at 95 s gives max(102, 105) = 105 s; last progress
  // at 80 s gives 102 s.
  return std::max(mark.sent + grace, found->second.lastProgress + answerLimit);
}

bool X11ReadReceipts::isRead(const Mark& mark) {
  const auto found = mark.target == None ? targets_.end() : targets_.find(mark.target);
  // Answers come back in order, so any answer at or past this mark's ping covers its keys.
  if (found != targets_.end() && found->second.answered >= mark.ping) return true;
  if (Clock::now() < fallbackTime(mark)) return false;
  // The warning is written once per stall; a new answer clears reportedStall.
  if (found != targets_.end() && !found->second.reportedStall) {
    found->second.reportedStall = true;
    systemLog()->write(LogLevel::warning, "TolvaneVoice", "textinput",
                       "the application receiving the typed text has not answered for " +
                           std::to_string(answerLimit.count() / 1000) +
                           " s; typing goes on without waiting for it, so it may show wrong characters");
  }
  return true;
}

void X11ReadReceipts::waitUntilRead(const Mark& mark) {
  collectAnswers();
  while (!isRead(mark)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(fallbackTime(mark) - Clock::now());
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    // The wait is clamped to at least 1 ms because a negative poll timeout blocks indefinitely,
    // and to at most 1 s; readable input wakes it earlier.
    poll(&connection, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, 1000)));
    collectAnswers();
  }
}

}  // namespace platform
