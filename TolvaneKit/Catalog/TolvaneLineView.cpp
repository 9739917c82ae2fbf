/*
 * Builds the catalog window's widgets and guards its download button. The constructor makes a
 * fixed-width column holding the title and a trailing stretch, subscribes to the catalog's change
 * notice and builds the body once. showEvent asks the catalog to refresh, and each change notice
 * queues a rebuild for the next turn of the loop. rebuild replaces the single body widget that
 * sits between the title and the stretch, and picks one state in this order: no address, loading,
 * load error, then entry rows. Each row's button goes through openDownload, which checks
 * isOpenableDownload before the workspace is given the address.
 */
#include "TolvaneKit/Catalog/TolvaneLineView.h"

#include "TolvaneKit/Catalog/TolvaneCatalog.h"
#include "platform/http/Url.h"
#include "platform/workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvane::kit {
namespace {

// The glass behind the window is dark in both appearances.
const QColor primaryText(255, 255, 255, 217);
const QColor secondaryText(255, 255, 255, 140);
const QColor errorText(255, 69, 58);

// Plain text format keeps catalog strings with markup from being read as rich text; size, weight
// and colour are set through the label's font and palette.
QLabel* label(const std::string& text, double pointSize, bool bold, const QColor& colour) {
  auto* made = new QLabel(QString::fromStdString(text));
  made->setTextFormat(Qt::PlainText);
  QFont font = made->font();
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  made->setFont(font);
  QPalette palette = made->palette();
  palette.setColor(QPalette::WindowText, colour);
  made->setPalette(palette);
  return made;
}

}  // namespace

bool isOpenableDownload(const std::string& address) {
  const auto url = platform::Url::parse(address);
  if (!url || url->scheme != "https" || url->host.empty()) return false;
  // Any space, control character or DEL anywhere in the address rejects it, even where the parser
  // accepted it.
  for (const char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool openDownload(const TolvaneCatalogEntry& entry, platform::Workspace& workspace) {
  if (!isOpenableDownload(entry.dmgURL)) return false;
  workspace.openURL(entry.dmgURL);
  return true;
}

TolvaneLineView::TolvaneLineView(TolvaneCatalog& catalog, platform::Workspace& workspace, QWidget* parent)
    : QWidget(parent), catalog_(catalog), workspace_(workspace) {
  setFixedWidth(viewWidth);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(20, 20, 20, 20);
  layout_->setSpacing(12);
  layout_->addWidget(label(title, 17, true, primaryText));
  layout_->addStretch(1);
  // Observers hear a change before it is stored: lay out on the next turn
  // of the loop, once per burst of changes.
  QPointer<TolvaneLineView> self(this);
  // The subscription lives in changes_ and ends with the view. The QPointer guards the notice and
  // the queued call against a view deleted in between, and passing self as the timer's context
  // drops the call once the view is gone.
  changes_ = catalog_.objectWillChange.subscribe([self] {
    if (self) QTimer::singleShot(0, self, [self] { if (self) self->rebuild(); });
  });
  // Builds the first body at once, so the window has content before any change arrives.
  rebuild();
}

void TolvaneLineView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each showing asks for a refresh, and the change notices it causes lay the body out again.
  catalog_.refresh();
}

void TolvaneLineView::rebuild() {
  // Deleting the old body also deletes its rows and buttons, along with the click lambdas that
  // hold entry copies.
  if (body_ != nullptr) {
    layout_->removeWidget(body_);
    delete body_;
  }
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The order matters: a missing address wins over loading, and loading hides an earlier error.
  // The error is bound only when it holds a message.
  if (!catalog_.address()) {
    QLabel* text = label(noCatalogText, 12, false, secondaryText);
    text->setWordWrap(true);
    column->addWidget(text);
  } else if (*catalog_.isLoading) {
    auto* busy = new QProgressBar;
    // A range of 0 to 0 makes the bar indeterminate.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    column->addWidget(busy);
  } else if (const auto& error = *catalog_.loadError) {
    QLabel* text = label(loadErrorPrefix + *error, 12, false, errorText);
    text->setWordWrap(true);
    column->addWidget(text);
  } else {
    for (const TolvaneCatalogEntry& entry : *catalog_.entries) {
      auto* row = new QWidget;
      // The row is named after the entry's productKey, so it can be found by id.
      row->setObjectName(QString::fromStdString(entry.id()));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 4, 0, 4);
      auto* names = new QVBoxLayout;
      names->setSpacing(2);
      names->addWidget(label(entry.name, 13, true, primaryText));
      // A free entry reads "Free" under its name; a paid one shows its tier, and its button reads
      // "Get" instead of "Download".
      names->addWidget(label(entry.isFree() ? "Free" : entry.tier, 10, false, secondaryText));
      line->addLayout(names);
      line->addStretch(1);
      auto* button = new QPushButton(entry.isFree() ? "Download" : "Get");
      // The entry is copied into the lambda, so a click still opens this row's address after the
      // catalog's list changes.
      connect(button, &QPushButton::clicked, this, [this, entry] { openDownload(entry, workspace_); });
      line->addWidget(button);
      column->addWidget(row);
    }
  }
  // Index 1 places the body after the title and before the stretch added in the constructor.
  layout_->insertWidget(1, body_);
  body_->show();  // a layout shows a new child only on a later turn of the loop
}

}  // namespace tolvane::kit
