/*
 * Lays out the warm-up card and keeps it in step with AppState. A change notice from the app
 * starts a zero-delay single-shot timer, and that timer runs refresh(). refresh() recomputes
 * LaunchWindowContent, sets the labels and repaints the bar. The bar draws from content_: a
 * fraction gives a filled length, and no fraction gives a sweeping segment. The 33 ms animation
 * timer runs only while the bar is in its busy state. stopObserving() drops the subscription and
 * the AppState pointer, and after that refresh() leaves the shown values as they are.
 */
#include "app/Windows/LaunchWindowView.h"

#include "app/Core/AppState.h"
#include "app/Windows/TolvaneTheme.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tolvane {

using platform::Color;
using Weight = platform::Font::Weight;

namespace {

const Color ink = TolvaneTheme::accent;
// Card width minus both 20-point margins, the 38-point icon and the 12-point header spacing: 460 -
// 40 - 38 - 12 = 370 points for the detail text.
constexpr int detailWidth = 460 - 2 * 20 - 38 - 12;

}  // namespace

LaunchWindowView::LaunchWindowView(AppState& app, QWidget* parent) : QWidget(parent), app_(&app) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(14);
  layout->addStretch(1);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(new DrawnView({38, 38}, [](platform::Size size) {
    return windowSymbol("waveform.circle.fill", {0, 0, size.width, size.height}, TolvaneTheme::accent);
  }));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  QLabel* name = plainLabel(LaunchWindowContent::productName, {16, Weight::bold}, ink);
  name->setFont(windowFont({16, Weight::bold}, true));
  texts->addWidget(name);
  title_ = plainLabel("", {12}, ink.withOpacity(0.68));
  title_->setObjectName("title");
  detail_ = plainLabel("", {10}, ink.withOpacity(dimInkOpacity));
  detail_->setObjectName("detail");
  texts->addWidget(title_);
  texts->addWidget(detail_);
  header->addLayout(texts);
  header->addStretch(1);
  layout->addLayout(header);

  bar_ = new DrawnView({LaunchWindowContent::width - 40, 5}, [this](platform::Size size) {
    platform::DisplayList list;
    const platform::Rect track{0, 0, size.width, size.height};
    const double radius = size.height / 2;
    list.fill(platform::Path::roundedRect(track, radius), ink.withOpacity(0.12));
    double from = 0;
    double length = size.width * content_.progress.value_or(0);
    if (!content_.progress) {  // busy: a third of the track sweeping across
      // One sweep takes 1200 ms; on the 420-point track the segment is 140 long, and from runs
      // from -140 (hidden on the left) to 420 (past the right end).
      const double phase = std::fmod(static_cast<double>(clock_.elapsed()) / 1200, 1.0);
      length = size.width / 3;
      from = (size.width + length) * phase - length;
    }
    if (length > 0) {
      platform::Layer clipped;
      // Clipping to the rounded track hides the parts of the segment that sweep outside it.
      clipped.clips.push_back(platform::Path::roundedRect(track, radius));
      platform::DisplayList fill;
      fill.fill(platform::Path::roundedRect({from, 0, length, size.height}, radius), TolvaneTheme::accent);
      clipped.items = fill.items();
      list.layer(std::move(clipped));
    }
    return list;
  });
  bar_->setObjectName("bar");
  layout->addWidget(bar_);
  status_ = plainLabel("", {10}, ink.withOpacity(dimInkOpacity));
  status_->setObjectName("status");
  layout->addWidget(status_);
  layout->addStretch(1);

  clock_.start();
  animation_.setInterval(33);
  connect(&animation_, &QTimer::timeout, this, [this] { bar_->update(); });
  refreshSoon_.setSingleShot(true);
  refreshSoon_.setInterval(0);
  connect(&refreshSoon_, &QTimer::timeout, this, [this] { refresh(); });
  // objectWillChange fires before the new value is stored, so reading here would see the old
  // state; the zero-delay timer defers the read and folds a burst of changes into one refresh.
  changes_ = app.objectWillChange.subscribe([this] { refreshSoon_.start(); });
  refresh();
}

void LaunchWindowView::refresh() {
  // Cancels a pending deferred refresh so that a direct call does not run twice.
  refreshSoon_.stop();
  if (app_ == nullptr) return;
  content_ = LaunchWindowContent::from(*app_);
  title_->setText(QString::fromStdString(content_.title));
  detail_->setText(
      detail_->fontMetrics().elidedText(QString::fromStdString(content_.detail), Qt::ElideMiddle, detailWidth));
  status_->setText(QString::fromStdString(content_.statusLine));
  // The repaint timer runs only while no fraction is known; a known fraction needs a repaint only
  // when it changes.
  if (content_.progress) {
    animation_.stop();
  } else {
    animation_.start();
  }
  bar_->update();
}

void LaunchWindowView::stopObserving() {
  // Cancels the subscription before clearing the pointer, so no notice can arrive to start a
  // refresh on a cleared app.
  changes_.cancel();
  refreshSoon_.stop();
  app_ = nullptr;
}

}  // namespace tolvane
