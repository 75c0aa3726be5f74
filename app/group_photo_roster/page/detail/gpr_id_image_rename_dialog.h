// Renames one single photo: where it sits on the group photo ("在合影中：" and its seat, or
// "未匹配到合影中的人脸"), then the name field; "确定" or Enter answers the trimmed name, "取消" nothing.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class APP_EXPORT GprIdImageRenameDialog : public ContentDialog {
  Q_OBJECT

 public:
  GprIdImageRenameDialog(const QString& name, const std::optional<QString>& seatLabel, QWidget* parent = nullptr);

  static QCoro::Task<std::optional<QString>> ask(QWidget& page, const QString& name,
                                                 const std::optional<QString>& seatLabel);

  QLabel* placeLine() const { return _place; }
  QLineEdit* field() const { return _field; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QLabel* _place = nullptr;
  QLineEdit* _field = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
