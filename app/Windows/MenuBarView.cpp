/*
 * Shows the menu-bar panel as a frameless popup whose blocks are rebuilt from MenuBarContent.
 * relayout() recomputes content_ from AppState and the shell's fn-key name, deletes every block
 * widget and creates the listed blocks again. Change notices from the app, its permissions and its
 * settings start a zero-delay timer, which relays out only a visible panel. Every button and
 * banner sends a MenuBarCommand through perform() into the commands_ table that the constructor
 * fills. Widgets that move by themselves are collected in animated_ and repainted by a 33 ms
 * timer, which runs only while the panel is shown and animated_ is not empty.
 */
#include "app/Windows/MenuBarView.h"

#include "TolvaneKit/Updater/TolvaneUpdater.h"
#include "app/Core/AppState.h"
#include "app/Windows/MenuBarGlass.h"
#include "app/Windows/RoundedBox.h"
#include "app/Windows/SystemColors.h"
#include "app/Windows/TolvaneTheme.h"
#include "app/Windows/WindowSymbols.h"
#include "app/Windows/WindowWidgets.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/QPainterRenderer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <numbers>

namespace tolvane {
namespace {

using platform::Color;
using platform::Font;
using Weight = platform::Font::Weight;

const Color accentInk = TolvaneTheme::accent;

// Installs a horizontal layout with no margins on owner, which takes ownership of it.
QHBoxLayout* row(QWidget* owner, int spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// Formats a colour for a Qt style sheet, with every channel as a 0–255 integer, alpha included.
QString rgba(const Color& colour) {
  const QColor c = qtColour(colour);
  return QString("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A borderless text button.
QPushButton* textButton(const std::string& title, const Font& font, const Color& colour) {
  auto* button = new QPushButton(QString::fromStdString(title));
  button->setFlat(true);
  button->setFont(windowFont(font));
  button->setCursor(Qt::PointingHandCursor);
  // A disabled button falls back to the dim accent ink, whatever colour it was given.
  button->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: 0; text-align: left; }"
                                "QPushButton:disabled { color: %2; }")
                            .arg(rgba(colour), rgba(accentInk.withOpacity(dimInkOpacity))));
  return button;
}

QWidget* symbolView(const std::string& name, double size, const Color& colour) {
  return new DrawnView({size, size}, [name, colour](platform::Size area) {
    return windowSymbol(name, {0, 0, area.width, area.height}, colour);
  });
}

}  // namespace

MenuBarView::MenuBarView(AppState& app, MenuBarShell shell)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), app_(app), shell_(std::move(shell)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(panelWidth);
  body_ = new QWidget;
  blocks_ = new QVBoxLayout(body_);
  blocks_->setContentsMargins(16, 16, 16, 16);
  blocks_->setSpacing(14);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The glass takes ownership of body_, and body_ holds the blocks layout that relayout() fills.
  outer->addWidget(MenuBarGlass::make(body_, shell_.appearance));

  // The app-bound commands capture app by reference, so the AppState must outlive this view.
  commands_.dismiss = [this] { dismissMenuPanel(); };
  commands_.finishSetup = [&app] { app.showPermissionsWindow(); };
  commands_.retryLastDictation = [&app] { app.retryLastDictation(); };
  commands_.openRecordingsFolder = [&app] { app.openRecordingsFolder(); };
  commands_.checkForUpdates = [] { kit::TolvaneUpdater::shared().checkForUpdates(); };
  commands_.showTolvaneLine = [this] {
    // The shell callbacks may be empty; an empty one makes its command do nothing.
    if (shell_.showTolvaneLine) shell_.showTolvaneLine();
  };
  commands_.showPreferences = [&app] { app.showPreferences(); };
  commands_.quit = [this] {
    if (shell_.quit) shell_.quit();
  };

  // Observers hear a change before it is stored: lay out on the next turn
  // of the loop, once per burst of changes.
  relayoutSoon_.setSingleShot(true);
  relayoutSoon_.setInterval(0);
  // A hidden panel is laid out when it opens.
  connect(&relayoutSoon_, &QTimer::timeout, this, [this] {
    if (isVisible()) relayout();
  });
  auto soon = [this] { relayoutSoon_.start(); };
  // The same deferred relayout serves all three sources, so one change that touches several of
  // them leads to a single relayout.
  subscriptions_.push_back(app_.objectWillChange.subscribe(soon));
  subscriptions_.push_back(app_.permissions().objectWillChange.subscribe(soon));
  subscriptions_.push_back(app_.settings().objectWillChange.subscribe(soon));

  animation_.setInterval(33);
  connect(&animation_, &QTimer::timeout, this, [this] {
    // Repaints go to the widgets that draw from the clock; each one reads the elapsed time itself
    // while it paints.
    for (QWidget* widget : animated_) widget->update();
  });
  clock_.start();
  relayout();
}

MenuBarView::~MenuBarView() = default;

void MenuBarView::popUp(const QRect& anchor) {
  // Relays out first so that sizeHint matches the current content before the panel is placed.
  relayout();
  QScreen* screen = QGuiApplication::screenAt(anchor.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QSize size = sizeHint();
  // Centred under the anchor, 4 points below it.
  QPoint origin(anchor.center().x() - panelWidth / 2, anchor.bottom() + 4);
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // An anchor in the lower half of the screen places the panel above it, again with a 4-point
    // gap.
    if (anchor.center().y() > area.center().y()) origin.setY(anchor.top() - size.height() - 4);
    // The max keeps the bounds ordered when the panel is wider than the area: with left 0, right
    // 299 and a width of 320 the upper bound would be -20, so x is pinned to 0.
    origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - panelWidth + 1)));
    origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
  }
  move(origin);
  show();
  raise();
  activateWindow();
  // The animation starts only after show(), because updateAnimation() checks isVisible().
  updateAnimation();
}

void MenuBarView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden panel stops repainting; popUp starts the animation again.
  animation_.stop();
}

void MenuBarView::updateAnimation() {
  // The badge pulses while busy; a busy bar sweeps while no fraction is known.
  if (isVisible() && !animated_.empty()) {
    animation_.start();
  } else {
    animation_.stop();
  }
}

void MenuBarView::dismissMenuPanel() { hide(); }

void MenuBarView::perform(MenuBarCommand command) { commands_.perform(command); }

double MenuBarView::pulseOpacity() const {
  if (!content_.status.pulses || shell_.appearance.reduceMotion()) return 1;
  const double seconds = static_cast<double>(clock_.elapsed()) / 1000;
  // Pulses once a second between 0.3 and 1.0: full at 0 s and faintest at 0.5 s. Reduce Motion or
  // a non-pulsing status keeps it at 1.
  return 0.65 + 0.35 * std::cos(seconds * 2 * std::numbers::pi);
}

void MenuBarView::relayout() {
  // A direct relayout cancels any pending deferred one, so the same content is not built twice.
  relayoutSoon_.stop();
  content_ = MenuBarContent::make(MenuBarInputs::from(app_, shell_.fnKeyName));
  // Cleared before the widgets are deleted, so the animation timer never touches a deleted widget.
  animated_.clear();
  while (QLayoutItem* item = blocks_->takeAt(0)) {
    delete item->widget();  // laid out again from a timer, never from inside one of its own widgets
    delete item;
  }
  // Blocks appear in the order MenuBarContent lists them.
  for (const MenuBarBlock block : content_.blocks) addBlock(block);
  updateAnimation();
  blocks_->activate();
  // Wrapped labels make the height depend on the width, so the height is taken at the panel's
  // fixed width when the body supports that.
  setFixedHeight(body_->hasHeightForWidth() ? body_->heightForWidth(panelWidth) : body_->sizeHint().height());
}

void MenuBarView::addBlock(MenuBarBlock block) {
  QWidget* made = nullptr;
  switch (block) {
    case MenuBarBlock::header: made = header(); break;
    case MenuBarBlock::divider: made = divider(); break;
    case MenuBarBlock::permissionsBanner: made = permissionsBanner(); break;
    case MenuBarBlock::warmingBanner: made = warmingBanner(); break;
    case MenuBarBlock::statusBlock: made = statusBlock(); break;
    case MenuBarBlock::lastTranscriptBlock: made = lastTranscriptBlock(); break;
    case MenuBarBlock::recordingSafetyRow: made = recordingSafetyRow(); break;
    case MenuBarBlock::footer: made = footer(); break;
  }
  blocks_->addWidget(made);
  made->show();  // a layout shows a new child only on a later turn of the loop
}

QWidget* MenuBarView::header() {
  auto* block = new QWidget;
  block->setObjectName("header");
  auto* layout = row(block, 10);
  layout->addWidget(symbolView("waveform.circle.fill", 22, TolvaneTheme::accent));
  auto* names = column(1);
  QLabel* title = plainLabel(MenuBarContent::title, {14, Weight::bold}, accentInk);
  title->setFont(windowFont({14, Weight::bold}, true));
  names->addWidget(title);
  names->addWidget(plainLabel(MenuBarContent::subtitle, {10}, accentInk.withOpacity(dimInkOpacity)));
  layout->addLayout(names);
  layout->addStretch(1);
  return block;
}

QWidget* MenuBarView::divider() {
  // The line spans the panel width minus the body's 16-point margins on both sides.
  auto* line = new DrawnView({panelWidth - 32.0, 1}, [](platform::Size size) {
    platform::DisplayList list;
    list.fill(platform::Path::rect({0, 0, size.width, size.height}), accentInk.withOpacity(0.08));
    return list;
  });
  line->setObjectName("divider");
  return line;
}

QWidget* MenuBarView::permissionsBanner() {
  auto* banner = new RoundedBox(SystemColors::orange.withOpacity(0.12), 8, 10);
  banner->setObjectName("permissionsBanner");
  auto* layout = row(banner, 8);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(symbolView("exclamationmark.shield.fill", 14, SystemColors::orange));
  auto* texts = column(1);
  texts->addWidget(plainLabel(MenuBarContent::finishSetupTitle, {12, Weight::semibold}, accentInk));
  texts->addWidget(plainLabel(MenuBarContent::finishSetupDetail, {10}, accentInk.withOpacity(dimInkOpacity)));
  layout->addLayout(texts);
  layout->addStretch(1);
  layout->addWidget(symbolView("chevron.right", 12, accentInk.withOpacity(0.4)));
  // A click anywhere on the banner opens the permissions window through the finishSetup command.
  banner->setAction([this] { perform(MenuBarCommand::finishSetup); });
  return banner;
}

QWidget* MenuBarView::warmingBanner() {
  auto* banner = new RoundedBox(TolvaneTheme::accent.withOpacity(0.1), 8, 10);
  banner->setObjectName("warmingBanner");
  auto* layout = new QVBoxLayout(banner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  heading->addWidget(symbolView("waveform", 11, TolvaneTheme::accent));
  heading->addWidget(plainLabel(MenuBarContent::warmingTitle, {12, Weight::semibold}, accentInk));
  heading->addStretch(1);
  layout->addLayout(heading);
  // The progress is copied into the drawing closure; a new value arrives through a relayout that
  // builds a new bar.
  const std::optional<double> progress = content_.warmingProgress;
  auto* bar = new DrawnView({panelWidth - 52.0, 4}, [this, progress](platform::Size size) {
    platform::DisplayList list;
    const double radius = size.height / 2;
    list.fill(platform::Path::roundedRect({0, 0, size.width, size.height}, radius), accentInk.withOpacity(0.12));
    double from = 0;
    double length = size.width * progress.value_or(0);
    if (!progress) {  // busy: a third of the track sweeping across
      const double phase = std::fmod(static_cast<double>(clock_.elapsed()) / 1200, 1.0);
      length = size.width / 3;
      from = (size.width + length) * phase - length;
    }
    if (length > 0) {
      platform::Layer clipped;
      clipped.clips.push_back(platform::Path::roundedRect({0, 0, size.width, size.height}, radius));
      platform::DisplayList fill;
      fill.fill(platform::Path::roundedRect({from, 0, length, size.height}, radius), TolvaneTheme::accent);
      clipped.items = fill.items();
      list.layer(std::move(clipped));
    }
    return list;
  });
  bar->setObjectName("warmingBar");
  // The expanding policy and the cleared width limits let the bar stretch across the banner
  // instead of keeping its initial drawn width.
  bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bar->setMaximumWidth(QWIDGETSIZE_MAX);
  bar->setMinimumWidth(0);
  // Only a busy bar needs the timer; a bar with a known fraction stays still until the next
  // relayout.
  if (!progress) animated_.push_back(bar);
  layout->addWidget(bar);
  layout->addWidget(plainLabel(MenuBarContent::warmingDetail, {10}, accentInk.withOpacity(dimInkOpacity)));
  return banner;
}

QWidget* MenuBarView::statusBlock() {
  auto* block = new QWidget;
  block->setObjectName("statusBlock");
  auto* layout = row(block, 10);
  const MenuBarStatus status = content_.status;
  auto* badge = new DrawnView({34, 34}, [this, status](platform::Size size) {
    platform::DisplayList list;
    list.fill(platform::Path::ellipse({0, 0, size.width, size.height}), status.colour.withOpacity(0.18));
    const double side = 15;
    list.append(windowSymbol(status.symbolName,
                             {(size.width - side) / 2, (size.height - side) / 2, side, side},
                             status.colour.withOpacity(pulseOpacity())));
    return list;
  });
  badge->setObjectName("statusBadge");
  // A status that does not pulse is left out of animated_ and is not repainted by the timer.
  if (status.pulses) animated_.push_back(badge);
  layout->addWidget(badge);
  auto* texts = column(2);
  for (QLabel* text : {plainLabel(status.statusLine, {13, Weight::semibold}, accentInk),
                       plainLabel(status.hint, {10}, accentInk.withOpacity(dimInkOpacity))}) {
    text->setWordWrap(true);  // a long error message takes more lines, never more width
    texts->addWidget(text);
  }
  layout->addLayout(texts, 1);
  return block;
}

QWidget* MenuBarView::lastTranscriptBlock() {
  auto* block = new QWidget;
  block->setObjectName("lastTranscriptBlock");
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(plainLabel(content_.lastCaptureHeading, {9, Weight::bold}, accentInk.withOpacity(dimInkOpacity)));
  auto* box = new RoundedBox(accentInk.withOpacity(0.04), 8, 8);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(0, 0, 0, 0);
  QLabel* text = plainLabel(content_.lastTranscript, {11}, accentInk.withOpacity(0.8));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Caps the text at lastTranscriptLines lines of this font; a longer transcript is cut at the
  // bottom.
  text->setMaximumHeight(text->fontMetrics().lineSpacing() * MenuBarContent::lastTranscriptLines);
  inside->addWidget(text);
  layout->addWidget(box);
  return block;
}

QWidget* MenuBarView::recordingSafetyRow() {
  auto* block = new QWidget;
  block->setObjectName("recordingSafetyRow");
  auto* layout = row(block, 6);
  QPushButton* retry = textButton(MenuBarContent::retryTitle, {11, Weight::medium}, accentInk.withOpacity(0.7));
  retry->setObjectName("retry");
  retry->setToolTip(MenuBarContent::retryTooltip);
  // Retry is shown in every case but can be clicked only when the content allows it.
  retry->setEnabled(content_.retryEnabled);
  connect(retry, &QPushButton::clicked, this, [this] { perform(MenuBarCommand::retryLastDictation); });
  layout->addWidget(retry);
  layout->addStretch(1);
  QPushButton* folder = textButton("", {11, Weight::medium}, accentInk.withOpacity(0.5));
  folder->setObjectName("folder");
  folder->setToolTip(MenuBarContent::folderTooltip);
  // The 13 × 13 symbol is rendered at scale 2 into a 26-pixel image; a device pixel ratio of 2
  // shows it at 13 points and sharp on high-density screens.
  const QImage icon = platform::QPainterRenderer(windowInk())
                          .renderImage(windowSymbol("folder", {0, 0, 13, 13}, accentInk.withOpacity(0.5)), {13, 13}, 2);
  QPixmap pixmap = QPixmap::fromImage(icon);
  pixmap.setDevicePixelRatio(2);
  folder->setIcon(QIcon(pixmap));
  connect(folder, &QPushButton::clicked, this, [this] { perform(MenuBarCommand::openRecordingsFolder); });
  layout->addWidget(folder);
  return block;
}

QWidget* MenuBarView::footer() {
  auto* block = new QWidget;
  block->setObjectName("footer");
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto addRow = [this, layout](std::pair<const char*, MenuBarCommand> left, std::pair<const char*, MenuBarCommand> right,
                               const Font& font, double leftOpacity, double rightOpacity) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    for (const auto& [title, command, opacity] :
         {std::tuple{left.first, left.second, leftOpacity}, std::tuple{right.first, right.second, rightOpacity}}) {
      QPushButton* button = textButton(title, font, accentInk.withOpacity(opacity));
      // Each footer button is named after its title, so the title text also identifies it by
      // object name.
      button->setObjectName(title);
      const MenuBarCommand chosen = command;
      connect(button, &QPushButton::clicked, this, [this, chosen] { perform(chosen); });
      line->addWidget(button);
      // The stretch goes in only after the first button, which pushes the second one to the right
      // edge.
      if (line->count() == 1) line->addStretch(1);
    }
    layout->addLayout(line);
  };
  // The first row holds the dim update and Tolvane Line links; the second holds Preferences and
  // Quit, larger and stronger.
  addRow({MenuBarContent::checkForUpdatesTitle, MenuBarCommand::checkForUpdates},
         {MenuBarContent::tolvaneLineTitle, MenuBarCommand::showTolvaneLine}, {11}, dimInkOpacity, dimInkOpacity);
  addRow({MenuBarContent::preferencesTitle, MenuBarCommand::showPreferences},
         {MenuBarContent::quitTitle, MenuBarCommand::quit}, {12, Weight::medium}, 0.8, 0.6);
  return block;
}

}  // namespace tolvane
