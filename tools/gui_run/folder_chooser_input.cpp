/*
 * Drives an open file dialog through its own widgets. The two entry points differ only in the
 * standard button that ends the dialog, Open or Save. One wait finds the dialog and a second its
 * name field and button; the path is typed and the button clicked after both.
 */
#include "folder_chooser_input.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "event_loop_wait.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

std::expected<void, QString> typeIntoChooser(const QString& path, QDialogButtonBox::StandardButton acceptButton,
                                             std::chrono::milliseconds safety) {
  const auto asked = waitUntil([] { return shownWidget<QFileDialog>() != nullptr; }, safety,
                               QStringLiteral("the file chooser"));
  if (!asked) return asked;
  // Typed and clicked outside the waits, since they run the event loop themselves, once the chooser has set
  // itself up.
  QPointer<QLineEdit> nameField;
  QPointer<QPushButton> accept;
  const auto ready = waitUntil(
      [&] {
        QFileDialog* chooser = shownWidget<QFileDialog>();
        // Found by the object names Qt gives the children of its own dialog; a native dialog has
        // no such children to find.
        nameField = chooser != nullptr ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        auto* buttons = chooser != nullptr ? chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
        // Null when the box lacks that standard button, which keeps the wait going instead of
        // clicking in a dialog of the other mode.
        accept = buttons != nullptr ? buttons->button(acceptButton) : nullptr;
        return nameField && accept && nameField->isVisible() && !clickRefusal(*nameField);
      },
      safety, QStringLiteral("the file chooser's name field"));
  if (!ready) return ready;
  if (auto typed = typeAsUser(*nameField, path); !typed) return typed;
  return clickAsUserWhenFree(*accept, safety);
}

}  // namespace

std::expected<void, QString> chooseFolderInOpenChooser(const QString& folder, std::chrono::milliseconds safety) {
  return typeIntoChooser(folder, QDialogButtonBox::Open, safety);
}

std::expected<void, QString> chooseFileInSaveChooser(const QString& path, std::chrono::milliseconds safety) {
  return typeIntoChooser(path, QDialogButtonBox::Save, safety);
}
