/*
 * Builds the permissions window from an OnboardingContent and rebuilds all of it whenever the
 * permissions or the settings announce a change. Change notices only start a zero-interval
 * single-shot timer, so the values are read on the next loop turn, once per burst. relayout() then
 * reads the three flags and the hold binding and deletes every old block. It then builds the
 * header, rows and footer anew and fixes the height to fit. Both the Return key and the Done
 * button call onFinish, and both only while all three permissions are granted.
 */
#include "app/Windows/OnboardingView.h"

#include "TolvaneKit/Glass/GlassPalette.h"
#include "app/Core/AppSettings.h"
#include "app/Core/PermissionsManager.h"
#include "app/Windows/FnKeyName.h"
#include "app/Windows/PermissionRow.h"
#include "app/Windows/SystemColors.h"
#include "app/Windows/TolvaneTheme.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tolvane {

using platform::Color;
using Weight = platform::Font::Weight;

OnboardingView::OnboardingView(PermissionsManager& permissions, AppSettings& settings, std::string fnKeyName,
                               std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent),
      permissions_(permissions),
      settings_(settings),
      fnKeyName_(std::move(fnKeyName)),
      onFinish_(std::move(onFinish)) {
  // The width comes from OnboardingContent::width (460), truncated to int; the height is set by
  // each relayout().
  setFixedWidth(static_cast<int>(OnboardingContent::width));
  // The window paints its own dark fill: its buttons take the glass's
  // colours, never the desktop's.
  setPalette(kit::TolvaneGlass::palette());
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(24, 24, 24, 24);
  layout_->setSpacing(18);
  relayoutSoon_.setSingleShot(true);
  // A zero interval plus single-shot means repeated start() calls within one loop turn produce a
  // single relayout.
  relayoutSoon_.setInterval(0);
  connect(&relayoutSoon_, &QTimer::timeout, this, [this] { relayout(); });
  auto soon = [this] { relayoutSoon_.start(); };
  // Both subscriptions are kept in subscriptions_ alongside the view; each notice only schedules
  // work.
  subscriptions_.push_back(permissions_.objectWillChange.subscribe(soon));
  subscriptions_.push_back(settings_.objectWillChange.subscribe(soon));
  relayout();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
  const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Return or Enter finishes only when every permission is granted and a callback exists;
  // otherwise the key takes QWidget's default handling.
  if (returnKey && content_.allSet && onFinish_) {
    onFinish_();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), qtColour(TolvaneTheme::background));
}

void OnboardingView::relayout() {
  // Stopping the timer means a direct call also cancels a relayout that was already queued.
  relayoutSoon_.stop();
  content_ = OnboardingContent::make(*permissions_.microphone, *permissions_.accessibility,
                                     *permissions_.inputMonitoring,
                                     desktopBindingName(settings_.holdHotkey.get(), fnKeyName_));
  // takeAt(0) is repeated until the layout is empty, deleting each block's widget (with its
  // children) and its layout item.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();  // laid out again from a timer, never from inside one of its own widgets
    delete item;
  }
  QWidget* top = header();
  layout_->addWidget(top);
  auto* rows = new QWidget;
  rows->setObjectName("rows");
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (const PermissionRowContent& row : content_.rows) {
    std::function<void()> request;
    switch (row.request) {
      // Each row's Request chooses which PermissionsManager request its Enable button makes.
      case PermissionRowContent::Request::microphone: request = [this] { permissions_.requestMicrophone(); }; break;
      case PermissionRowContent::Request::accessibility:
        request = [this] { permissions_.requestAccessibility(); };
        break;
      case PermissionRowContent::Request::inputMonitoring:
        request = [this] { permissions_.requestInputMonitoring(); };
        break;
    }
    column->addWidget(new PermissionRow(row, std::move(request)));
  }
  layout_->addWidget(rows);
  QWidget* bottom = footer();
  layout_->addWidget(bottom);
  for (QWidget* block : {top, rows, bottom}) block->show();  // a layout shows new children only later
  layout_->activate();
  // heightForWidth returns a positive height when the layout's wrapped texts depend on width;
  // otherwise it falls back to the size hint's height.
  setFixedHeight(heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

QWidget* OnboardingView::header() {
  auto* block = new QWidget;
  block->setObjectName("header");
  auto* layout = new QHBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* icon = new DrawnView({34, 34}, [](platform::Size size) {
    return windowSymbol("waveform.circle.fill", {0, 0, size.width, size.height}, Color::white());
  });
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* title = plainLabel(OnboardingContent::windowTitle, {18, Weight::bold}, Color::white());
  title->setFont(windowFont({18, Weight::bold}, true));
  texts->addWidget(title);
  texts->addWidget(plainLabel(OnboardingContent::subtitle, {11}, Color::white(0.5)));
  layout->addLayout(texts);
  layout->addStretch(1);
  return block;
}

QWidget* OnboardingView::footer() {
  auto* block = new QWidget;
  // The object name tells the two footer variants apart.
  block->setObjectName(content_.allSet ? "allSetFooter" : "instructionsFooter");
  if (content_.allSet) {
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new DrawnView({16, 16}, [](platform::Size size) {
      return windowSymbol("checkmark.seal.fill", {0, 0, size.width, size.height}, SystemColors::green);
    }));
    // make() gives the all-set footer exactly one entry, so front() is that line.
    QLabel* line = runsLabel(content_.footer.front(), {13}, Color::white());
    line->setWordWrap(true);
    layout->addWidget(line, 1);
    auto* done = new QPushButton(OnboardingContent::doneTitle);
    done->setObjectName("done");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] {
      if (onFinish_) onFinish_();
    });
    layout->addWidget(done);
    return block;
  }
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Otherwise each footer entry becomes its own wrapped label; make() supplies two, the
  // instructions and the reopen advice.
  for (const auto& runs : content_.footer) {
    QLabel* text = runsLabel(runs, {11}, Color::white(0.5));
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  return block;
}

}  // namespace tolvane
