// The small dialog that asks for a project's name (create and rename): a title, the labelled field
// "项目名称" (focused, optionally prefilled), optionally a ticked check box below it, "取消" and a filled
// confirm button. While busy the field, the check box and both buttons are disabled and the confirm button
// shows a small progress ring in place of its text.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class ProgressRing;
class QCheckBox;
class QLineEdit;
class QPushButton;

struct ProjectNameDialogOptions {
  QString title;
  QString confirmText;
  QString initialName;
  bool enterConfirms = false;  // Enter in the field acts as the confirm button
  // The label of a check box under the field, ticked at first; empty: none. Its label is white while
  // ticked and in the secondary text colour while not.
  QString checkBoxText = {};
  // A view of the tool's under the field and the check box (none: nothing); it is disabled while busy.
  std::unique_ptr<QWidget> extra = {};
  int maxWidth = 368;  // the dialog's most width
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
  // Whether the check box is ticked; false without one.
  bool isChecked() const;
  // Closes the dialog that holds this view, if it is still open.
  void closeDialog();
  bool isOpen() const;

  QLineEdit* nameField() const { return _field; }
  QCheckBox* checkBox() const { return _checkBox; }  // null without one
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }
  ProgressRing* busyRing() const { return _ring; }
  QWidget* extra() const { return _extra; }  // null without one

 Q_SIGNALS:
  void confirmed();

 private:
  QString _confirmText;
  bool _busy = false;
  QLineEdit* _field = nullptr;
  QCheckBox* _checkBox = nullptr;
  QWidget* _extra = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
  ProgressRing* _ring = nullptr;
};
