// A small dialog asking for one name: a title, a focused text box with a placeholder, "取消" and a
// confirming button. Confirming hands over the trimmed text; a blank text either closes the dialog with
// nothing or leaves it open, as the asker wants. "取消" and Escape close it with nothing.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QPushButton;
class SettingsTextBox;

struct PpNameEntryOptions {
  QString title;
  QString placeholder;
  QString confirmText;
  QString text = {};           // the text box's text at opening
  bool blankStaysOpen = false;  // a blank text on confirming: the dialog stays open (else it closes)
};

class APP_EXPORT PpNameEntryDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 360;

  explicit PpNameEntryDialog(PpNameEntryOptions options, QWidget* parent = nullptr);

  // Opens the dialog over the window of `context`; the confirmed name, none when there is none.
  static QCoro::Task<std::optional<QString>> ask(QWidget* context, PpNameEntryOptions options);

  SettingsTextBox* nameBox() const { return _name; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  void _confirmName();

  bool _blankStaysOpen;
  SettingsTextBox* _name = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};

// The body of a name dialog: a 40-high text box holding `text`, focused at opening and keeping the focus,
// and a "取消" that leaves the focus there.
struct PpNameBody {
  SettingsTextBox* box;
  QPushButton* cancel;
};
APP_EXPORT PpNameBody ppFocusedNameBody(ContentDialog& dialog, const QString& text, const QString& placeholder);

// "附赠服务": the name of a service to add to a package or template form.
APP_EXPORT QCoro::Task<std::optional<QString>> ppAskServiceName(QWidget* context);
