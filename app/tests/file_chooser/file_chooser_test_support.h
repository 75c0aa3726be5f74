// What the chooser tests share: the widget dialog that is open, if any, and one question of each kind put
// through the seam.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <qcoro/qcorotask.h>

#include <ostream>

#include "support/pump_until.h"
#include "utils/file_pickers.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace file_chooser_test {

inline const FilePickerTypeGroup kPhotoTypes{QStringLiteral("images"),
                                             {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
inline const FilePickerTypeGroup kWorkbookTypes{QStringLiteral("Excel"), {QStringLiteral("xlsx")}};

// The widget file dialog on screen; null when none is.
inline QFileDialog* shownWidgetFileDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The widget file dialog once it is on screen; null when none comes within the safety time.
inline QFileDialog* waitForWidgetFileDialog() {
  QFileDialog* shown = nullptr;
  test_support::pumpUntil([&] { return (shown = shownWidgetFileDialog()) != nullptr; });
  return shown;
}

enum class ChooserOperation { Folder, Files, OpenFile, SaveFile };

// Puts one question of the operation's kind and answers the paths chosen (none: an empty list).
inline QCoro::Task<QStringList> chosenThrough(FilePickers pickers, ChooserOperation operation) {
  std::optional<QString> one;
  switch (operation) {
    case ChooserOperation::Files: {
      auto picking = pickers.pickFiles(kPhotoTypes);
      co_return co_await picking;
    }
    case ChooserOperation::Folder: {
      auto picking = pickers.pickFolder();
      one = co_await picking;
      break;
    }
    case ChooserOperation::OpenFile: {
      auto picking = pickers.pickOpenFile(kWorkbookTypes);
      one = co_await picking;
      break;
    }
    case ChooserOperation::SaveFile: {
      auto picking = pickers.pickSavePath(QStringLiteral("名单.xlsx"), kWorkbookTypes);
      one = co_await picking;
      break;
    }
  }
  co_return one ? QStringList{*one} : QStringList();
}

}  // namespace file_chooser_test
