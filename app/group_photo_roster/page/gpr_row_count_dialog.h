// The question after an import: how many seat rows the group photo really has (one up to the most the
// roster allows) and whether the row connect lines are drawn. Only "好的" answers; Escape closes it
// without an answer and a click beside it does nothing.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "page/component/common/content_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class APP_EXPORT GprRowCountDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit GprRowCountDialog(GprRowCountPrompt prompt, QWidget* parent = nullptr);

  // Shows the dialog over the window of `page`; the answer after "好的", none when it was closed otherwise.
  static QCoro::Task<std::optional<GprRowCountAnswer>> ask(QWidget& page, GprRowCountPrompt prompt);

  GprRowCountAnswer answer() const { return _answer; }
  QPushButton* minusButton() const { return _minus; }
  QPushButton* plusButton() const { return _plus; }
  QLabel* countLabel() const { return _count; }
  QCheckBox* linesCheck() const { return _lines; }
  QPushButton* okButton() const { return _ok; }

 private:
  void _step(int by);
  void _redraw();

  int _maxRows;
  GprRowCountAnswer _answer;
  QPushButton* _minus = nullptr;
  QPushButton* _plus = nullptr;
  QLabel* _count = nullptr;
  QCheckBox* _lines = nullptr;
  QPushButton* _ok = nullptr;
};
