#pragma once
// The warm-up card's content: the product icon and name, the coordinator's
// headline and one-line detail (cut in the middle when too long), a progress
// bar (a sweeping busy bar when no fraction is known) and the line under it:
// the download percentage or the footnote. It follows the coordinator's
// published fields until told to stop. Main thread only.

#include "app/Windows/LaunchWindowModel.h"
#include "platform/core/Published.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace tolvane {

class AppState;
class DrawnView;

class LaunchWindowView final : public QWidget {
public:
  // `app` must outlive the view or stopObserving() come first.
  explicit LaunchWindowView(AppState& app, QWidget* parent = nullptr);

  const LaunchWindowContent& content() const { return content_; }
  // Shows the coordinator's current values.
  void refresh();
  // Keeps what is shown and reads the coordinator no more.
  void stopObserving();

private:
  AppState* app_;
  LaunchWindowContent content_;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* status_ = nullptr;
  DrawnView* bar_ = nullptr;
  QTimer refreshSoon_;
  QTimer animation_;
  QElapsedTimer clock_;
  platform::Subscription changes_;
};

}  // namespace tolvane
