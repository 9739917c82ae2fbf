/*
 * Runs the two choosers as modal Qt dialogs over the parent set on the chooser. Each one returns
 * the first selected path, or nothing if the dialog was cancelled or nothing usable was chosen.
 * The indicator chooser uses a dialog subclass that takes a selected folder as the answer, where
 * the base dialog would open it.
 */
#include "app/Windows/QtFileChooser.h"

#include "app/Windows/CleanupTargetsControls.h"
#include "app/Windows/HUDSection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tolvane {
namespace {

// Accepts a selected folder as the choice instead of opening it, so one
// dialog offers both folders and GIF files.
class FolderOrFileDialog final : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

  // A single selected directory other than the one on display becomes the answer. QDialog::accept
  // closes the dialog and skips QFileDialog's own accept, which would navigate into that
  // directory.
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && QFileInfo(chosen.front()).isDir() &&
        QDir(chosen.front()) != directory()) {
      folder_ = chosen.front();
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

  QString folder() const { return folder_; }

private:
  QString folder_;
};

std::optional<std::filesystem::path> firstChoice(const QStringList& files) {
  // An empty list or an empty first path counts as no choice.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return std::filesystem::path(files.front().toStdString());
}

}  // namespace

std::optional<std::filesystem::path> QtFileChooser::chooseApplication() {
  QFileDialog dialog(parent_, CleanupTargetsControls::chooserMessage, applicationsFolder,
                     "Applications (*.desktop)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::Accept, CleanupTargetsControls::chooserPrompt);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return firstChoice(dialog.selectedFiles());
}

std::optional<std::filesystem::path> QtFileChooser::chooseIndicator() {
  FolderOrFileDialog dialog(parent_, HUDSection::chooserMessage, QDir::homePath(),
                            "Animated GIF or folder of PNG frames (*.gif *.GIF)");
  // This uses Qt's own widget dialog, whose accept button goes through the override above.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::Accept, HUDSection::chooserPrompt);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // `folder` is set only when a folder was accepted, so otherwise the file selection is returned.
  if (!dialog.folder().isEmpty()) return std::filesystem::path(dialog.folder().toStdString());
  return firstChoice(dialog.selectedFiles());
}

}  // namespace tolvane
