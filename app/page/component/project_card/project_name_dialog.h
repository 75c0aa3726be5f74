// The small dialog that asks for a project's name (create and rename): a title, the labelled field
// "项目名称" (focused, optionally prefilled), "取消" and a filled confirm button. While busy the field and
// both buttons are disabled and the confirm button shows a small progress ring in place of its text.
#pragma once

#include <QString>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class ProgressRing;
class QLineEdit;
class QPushButton;

struct ProjectNameDialogOptions {
  QString title;
  QString confirmText;
  QString initialName;
  bool enterConfirms = false;  // Enter in the field acts as the confirm button
};

class APP_EXPORT ProjectNameDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 368;

  explicit ProjectNameDialog(ProjectNameDialogOptions options, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return _busy; }
  // The field's text without surrounding white space.
  QString enteredName() const;
  // Closes the dialog that holds this view, if it is still open.
  void closeDialog();
  bool isOpen() const;

  QLineEdit* nameField() const { return _field; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }
  ProgressRing* busyRing() const { return _ring; }

 Q_SIGNALS:
  void confirmed();

 private:
  QString _confirmText;
  bool _busy = false;
  QLineEdit* _field = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  ProgressRing* _ring = nullptr;
};
