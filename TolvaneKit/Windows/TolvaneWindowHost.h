#pragma once
// Shows one content widget in an ordinary titled window that wears the glass
// backing, building the window on the first show and bringing the same
// window back every later time. For the small utility windows a menu opens
// (the catalog window, the preferences).
//
// The window can be closed and minimized but not resized: it keeps the size
// of the first show. Closing only hides it; the next show brings it back
// where the user left it, with the first show's title, size and content.
// Main thread only; needs the QApplication.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform {
class Appearance;
}

namespace tolvane::kit {

class TolvaneWindowHost {
public:
  static constexpr double cornerRadius = 10;
  static constexpr double glassOpacity = 0.85;

  // Builds the content; the window takes ownership of what it returns.
  using ContentBuilder = std::function<QWidget*()>;

  // `appearance` (what the glass shows behind it) must outlive the host.
  explicit TolvaneWindowHost(platform::Appearance& appearance);
  ~TolvaneWindowHost();
  TolvaneWindowHost(const TolvaneWindowHost&) = delete;
  TolvaneWindowHost& operator=(const TolvaneWindowHost&) = delete;

  // Shows the window, brings it to the front and gives it the keyboard. The
  // title, size and builder are used on the first call only.
  void show(const std::string& title, platform::Size size, const ContentBuilder& content);

  // The window once built, else nothing. Owned by the host.
  QWidget* window() const;

private:
  struct Window;
  platform::Appearance& appearance_;
  std::unique_ptr<Window> window_;
};

}  // namespace tolvane::kit
