#pragma once
// Observable fields. A `Published<T>` holds a value and tells its subscribers
// about every assignment: a new subscriber is first handed the current value,
// then each newly assigned value as the assignment begins, before it is
// stored, so a handler that reads the field back at that moment still sees the
// previous value and must use the value it is given. Every assignment is
// announced, also one that repeats the current value.
//
// A field may belong to an owner's `ChangeNotifier`, the record-wide "will
// change" signal, which fires before the field's own subscribers on every
// assignment of any of the owner's fields.
//
// Main thread only: handlers run synchronously on the assigning thread, which
// is the main loop's. A `Subscription` ends delivery when it is destroyed or
// cancelled, also from inside a handler, and may outlive the field.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Unsubscribes on destruction. Movable, not copyable; an empty one does nothing.
class Subscription {
public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

private:
  std::function<void()> cancel_;
};

namespace detail {

// The handlers of one stream. Delivery walks a snapshot, so handlers may
// subscribe or cancel while it runs; a handler cancelled during a delivery is
// not called again, not even later in that same delivery.
template <class... Args>
class HandlerList : public std::enable_shared_from_this<HandlerList<Args...>> {
public:
  using Handler = std::function<void(const Args&...)>;

  Subscription add(Handler handler) { return add(std::move(handler), nullptr); }

  // Adds the handler and calls it once with `args` right away.
  Subscription addAndCall(Handler handler, const Args&... args) {
    std::shared_ptr<Entry> entry;
    auto subscription = add(std::move(handler), &entry);
    if (entry->live) entry->handler(args...);
    return subscription;
  }

  void deliver(const Args&... args) {
    const auto snapshot = entries_;
    for (const auto& entry : snapshot) {
      if (entry->live) entry->handler(args...);
    }
  }

  std::size_t count() const { return entries_.size(); }

private:
  struct Entry {
    std::uint64_t id;
    Handler handler;
    bool live;
  };

  Subscription add(Handler handler, std::shared_ptr<Entry>* added) {
    auto entry = std::make_shared<Entry>(Entry{next_++, std::move(handler), true});
    entries_.push_back(entry);
    if (added != nullptr) *added = entry;
    std::weak_ptr<HandlerList> weakList = this->shared_from_this();
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakList, weakEntry] {
      auto entry = weakEntry.lock();
      if (!entry) return;
      entry->live = false;
      if (auto list = weakList.lock()) list->remove(entry->id);
    });
  }

  void remove(std::uint64_t id) {
    std::erase_if(entries_, [id](const std::shared_ptr<Entry>& entry) { return entry->id == id; });
  }

  std::uint64_t next_ = 0;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace detail

// A record-wide "about to change" signal without a value.
class ChangeNotifier {
public:
  ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  [[nodiscard]] Subscription subscribe(std::function<void()> handler) { return handlers_->add(std::move(handler)); }
  void send() { handlers_->deliver(); }

private:
  std::shared_ptr<detail::HandlerList<>> handlers_ = std::make_shared<detail::HandlerList<>>();
};

template <class T>
class Published {
public:
  using Handler = std::function<void(const T&)>;

  explicit Published(T initial = T{}, ChangeNotifier* owner = nullptr) : value_(std::move(initial)), owner_(owner) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // Announces the value (owner first, then this field's subscribers) and then
  // stores it. A handler that assigns the same field again sees its own
  // assignment announced and stored at once; the outer assignment, still in
  // progress, stores its value last.
  void set(T value) {
    if (owner_ != nullptr) owner_->send();
    handlers_->deliver(value);
    value_ = std::move(value);
  }
  Published& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // Calls `handler` with the current value now, then with every assigned value.
  [[nodiscard]] Subscription subscribe(Handler handler) {
    const T current = value_;
    return handlers_->addAndCall(std::move(handler), current);
  }

  std::size_t subscriberCount() const { return handlers_->count(); }

private:
  T value_;
  ChangeNotifier* owner_;
  std::shared_ptr<detail::HandlerList<T>> handlers_ = std::make_shared<detail::HandlerList<T>>();
};

}  // namespace platform
