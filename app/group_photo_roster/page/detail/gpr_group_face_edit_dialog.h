// Edits one face of the group photo: where it sits ("当前位置：" and its seat, or
// "在合影中尚无排位（未完成识别）"), the row number between the photo's first and last seat row when any face
// has one, and the name. "确定" or Enter answers the row and the name as typed; "取消" nothing.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class GprRowStepper;
class QLabel;
class QLineEdit;
class QPushButton;

struct GprGroupFaceEdit {
  std::optional<std::int64_t> row;  // none without seat rows on the photo
  QString name;
};

class APP_EXPORT GprGroupFaceEditDialog : public ContentDialog {
  Q_OBJECT

 public:
  GprGroupFaceEditDialog(const QString& name, const std::optional<QString>& seatLabel,
                         std::optional<std::int64_t> faceRow,
                         std::optional<std::pair<std::int64_t, std::int64_t>> rowBounds, QWidget* parent = nullptr);

  static QCoro::Task<std::optional<GprGroupFaceEdit>> ask(QWidget& page, std::unique_ptr<GprGroupFaceEditDialog> dialog);

  QLabel* placeLine() const { return _place; }
  GprRowStepper* rowStepper() const { return _stepper; }  // none without seat rows
  QLineEdit* field() const { return _field; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  std::optional<std::pair<std::int64_t, std::int64_t>> _bounds;
  std::int64_t _row = 1;
  QLabel* _place = nullptr;
  GprRowStepper* _stepper = nullptr;
  QLineEdit* _field = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
