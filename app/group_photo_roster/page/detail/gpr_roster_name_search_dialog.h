// The name search of the roster's single photos: a keyword field prefilled with the present keyword;
// "清除筛选" (offered while a keyword is set) answers the empty text, "确定" or Enter the trimmed field,
// "取消" nothing.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLineEdit;
class QPushButton;

class APP_EXPORT GprRosterNameSearchDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit GprRosterNameSearchDialog(const QString& query, QWidget* parent = nullptr);

  // Over the window of `page`: the new keyword (empty: no search), none when nothing changes.
  static QCoro::Task<std::optional<QString>> ask(QWidget& page, const QString& query);

  QLineEdit* field() const { return _field; }
  QPushButton* clearButton() const { return _clear; }  // none without a keyword
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QLineEdit* _field = nullptr;
  QPushButton* _clear = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
