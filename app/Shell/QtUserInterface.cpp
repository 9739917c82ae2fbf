#include "app/Shell/QtUserInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace tolvane {
namespace {

std::size_t run(QMessageBox::Icon icon, const std::string& message, const std::string& information,
                const std::vector<std::string>& buttons) {
  QMessageBox box;
  box.setIcon(icon);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(message));
  box.setInformativeText(QString::fromStdString(information));
  std::vector<QAbstractButton*> made;
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    const auto role = index == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
    made.push_back(box.addButton(QString::fromStdString(buttons[index]), role));
  }
  if (!made.empty()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(made.front()));
    box.setEscapeButton(made.back());
  }
  box.activateWindow();
  box.raise();
  box.exec();
  for (std::size_t index = 0; index < made.size(); ++index) {
    if (box.clickedButton() == made[index]) return index;
  }
  return made.size();
}

}  // namespace

std::size_t QtUserInterface::runAlert(const Alert& alert) {
  const auto icon = alert.style == Alert::Style::critical  ? QMessageBox::Critical
                    : alert.style == Alert::Style::warning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
  return run(icon, alert.messageText, alert.informativeText, alert.buttons);
}

std::size_t QtUserInterface::runModal(const RelocationAlert& alert) {
  const auto icon = alert.style == RelocationAlert::Style::critical ? QMessageBox::Critical : QMessageBox::Warning;
  return run(icon, alert.messageText, alert.informativeText, alert.buttons);
}

void QtUserInterface::terminate() {
  QTimer::singleShot(0, [] { QApplication::quit(); });
}

}  // namespace tolvane
