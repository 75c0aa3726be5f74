// The folder row of the naming intro dialogs: a field the user may type into and a "浏览…" button that
// opens the folder chooser and puts the chosen folder into the field. A chooser that answers after the
// row has gone changes nothing.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "utils/file_pickers.h"

class QLineEdit;
class QPushButton;

class APP_EXPORT FcFolderField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBrowseWidth = 100;

  explicit FcFolderField(FilePickers::PickFolder pickDirectory, QWidget* parent = nullptr);

  // The field's text without surrounding white space.
  QString folder() const;
  void clear();
  // Opens the chooser; completes when it has answered.
  QCoro::Task<> browse();

  QLineEdit* field() const { return _field; }
  QPushButton* browseButton() const { return _browse; }

 private:
  FilePickers::PickFolder _pickDirectory;
  QLineEdit* _field = nullptr;
  QPushButton* _browse = nullptr;
};
