#include "utils/widget_file_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <memory>

#include "utils/chooser_type_ahead.h"
#include "utils/shared_completion.h"
#include "utils/widget_file_dialog_listing.h"

// Outside the anonymous namespace: the exported coroutine's frame holds one.
struct WidgetFileDialogOutcome {
  std::shared_ptr<SharedCompletion> closed = std::make_shared<SharedCompletion>();
  QStringList chosen;
};

namespace {

void setUpWidgetFileDialog(QFileDialog& dialog, const FileChooserRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new WidgetFileDialogListing(&dialog));
  using Kind = FileChooserRequest::Kind;
  if (!request.startFolder.isEmpty()) dialog.setDirectory(request.startFolder);
  if (request.kind == Kind::Folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return;
  }
  if (!request.types.extensions.isEmpty()) dialog.setNameFilter(filePickerFilter(request.types));
  switch (request.kind) {
    case Kind::OpenFiles:
      dialog.setFileMode(QFileDialog::ExistingFiles);
      break;
    case Kind::OpenFile:
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case Kind::SaveFile:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      if (!request.types.extensions.isEmpty()) dialog.setDefaultSuffix(request.types.extensions.constFirst());
      if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
      break;
    case Kind::Folder:
      break;
  }
}

}  // namespace

QCoro::Task<QStringList> runWidgetFileDialog(QWidget* parent, FileChooserRequest request,
                                             ChooserTypeAhead* typeAhead) {
  const QPointer<QFileDialog> dialog = new QFileDialog(parent, fileChooserTitle(request.kind));
  setUpWidgetFileDialog(*dialog, request);
  auto outcome = std::make_shared<WidgetFileDialogOutcome>();
  // Resumed from the event loop: the dialog may be inside its own closing, or its window inside its
  // destruction.
  QObject::connect(dialog, &QDialog::finished, dialog, [outcome, shown = dialog.data()](int result) {
    if (result == QDialog::Accepted) outcome->chosen = shown->selectedFiles();
    SharedCompletion::completeLater(outcome->closed);
  });
  QObject::connect(dialog, &QObject::destroyed, [outcome] { SharedCompletion::completeLater(outcome->closed); });
  auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Qt's list of completions for the name field puts the entry it highlights in place of what was typed,
  // and a folder's entry ends in "/": a path being typed could turn into its parent folder.
  if (nameField != nullptr) nameField->setCompleter(nullptr);
  if (typeAhead != nullptr && nameField != nullptr) {
    // Not blocked by Qt's modality, which would drop keys still sent to the window behind: the type-ahead
    // hands them to the name field and keeps the window behind from taking input meanwhile.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    typeAhead->deliverTo(*dialog, *nameField);
  } else {
    dialog->open();
  }
  auto closing = SharedCompletion::wait(outcome->closed);
  co_await closing;
  if (dialog) dialog->deleteLater();
  const QStringList chosen = outcome->chosen;  // a copy: co_return would move from the shared outcome
  co_return chosen;
}
