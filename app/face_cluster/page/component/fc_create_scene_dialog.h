// The scene editor's "创建新场景" dialog: one optional name field, focused at once.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLineEdit;
class QPushButton;

class APP_EXPORT FcCreateSceneDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit FcCreateSceneDialog(QWidget* parent = nullptr);

  // None when cancelled; otherwise the trimmed name, itself none when left empty.
  static QCoro::Task<std::optional<std::optional<QString>>> show(QWidget* context);

  QLineEdit* nameField() const { return _field; }
  QPushButton* createButton() const { return _create; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  QLineEdit* _field = nullptr;
  QPushButton* _create = nullptr;
  QPushButton* _cancel = nullptr;
};
