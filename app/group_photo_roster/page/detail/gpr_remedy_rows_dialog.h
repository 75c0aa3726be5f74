// "修正总排数": the total of seat rows, from the rows the faces sit in now, stepped between 1 and the number
// of faces (at most 40). "确定" answers the count, also when it is unchanged; "取消" nothing.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class GprRowStepper;
class QPushButton;

class APP_EXPORT GprRemedyRowsDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 40;

  GprRemedyRowsDialog(int placedRowCount, int faceCount, QWidget* parent = nullptr);

  static QCoro::Task<std::optional<int>> ask(QWidget& page, std::unique_ptr<GprRemedyRowsDialog> dialog);

  GprRowStepper* stepper() const { return _stepper; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  GprRowStepper* _stepper = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
