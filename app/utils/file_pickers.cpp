#include "utils/file_pickers.h"

#include <QApplication>
#include <QFileDialog>

QString filePickerFilter(const FilePickerTypeGroup& group) {
  QStringList patterns;
  for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
  return group.label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

namespace {

QCoro::Task<QStringList> pickFilesWithDialog(FilePickerTypeGroup group) {
  co_return QFileDialog::getOpenFileNames(QApplication::activeWindow(), {}, {}, filePickerFilter(group));
}

QCoro::Task<std::optional<QString>> pickFolderWithDialog() {
  const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow());
  if (folder.isEmpty()) co_return std::nullopt;
  co_return folder;
}

}  // namespace

FilePickers systemFilePickers() { return FilePickers{.pickFiles = &pickFilesWithDialog, .pickFolder = &pickFolderWithDialog}; }
