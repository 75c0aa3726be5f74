// The question before single photos are named by recognised text: "快速识别" (the fast recogniser) or
// "高精识别" (the accurate one).
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QPushButton;
class QRadioButton;

class APP_EXPORT GprOcrModeDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit GprOcrModeDialog(QWidget* parent = nullptr);

  // Over the window of `page`: true for fast recognition, false for accurate; none when cancelled.
  static QCoro::Task<std::optional<bool>> ask(QWidget& page);

  QRadioButton* fastChoice() const { return _fast; }
  QRadioButton* accurateChoice() const { return _accurate; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* startButton() const { return _start; }

 private:
  QRadioButton* _fast = nullptr;
  QRadioButton* _accurate = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _start = nullptr;
};
