#include "folder_chooser_input.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "event_loop_wait.h"
#include "shown_widgets.h"
#include "user_input.h"

std::expected<void, QString> chooseFolderInOpenChooser(const QString& folder, std::chrono::milliseconds safety) {
  const auto asked = waitUntil([] { return shownWidget<QFileDialog>() != nullptr; }, safety,
                               QStringLiteral("the folder chooser"));
  if (!asked) return asked;
  // Typed and clicked outside the waits, since they run the event loop themselves, once the chooser has set
  // itself up.
  QPointer<QLineEdit> nameField;
  QPointer<QPushButton> accept;
  const auto ready = waitUntil(
      [&] {
        QFileDialog* chooser = shownWidget<QFileDialog>();
        nameField = chooser != nullptr ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        auto* buttons = chooser != nullptr ? chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
        accept = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
        return nameField && accept && nameField->isVisible() && !clickRefusal(*nameField);
      },
      safety, QStringLiteral("the folder chooser's name field"));
  if (!ready) return ready;
  if (auto typed = typeAsUser(*nameField, folder); !typed) return typed;
  return clickAsUserWhenFree(*accept, safety);
}
