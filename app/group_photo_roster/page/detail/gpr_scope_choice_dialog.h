// A question between two scopes, side by side as radio buttons under a line of explanation: the first
// always open, the second only when offered; "取消" and the accent "确定".
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QPushButton;
class QRadioButton;

struct GprScopeChoice {
  QString title;
  QString line;
  QString firstLabel;
  QString secondLabel;
  bool secondOffered = false;
  bool startOnSecond = false;  // only when offered
};

class APP_EXPORT GprScopeChoiceDialog : public ContentDialog {
  Q_OBJECT

 public:
  explicit GprScopeChoiceDialog(const GprScopeChoice& choice, QWidget* parent = nullptr);

  // Over the window of `page`: true for the second scope after "确定", false for the first, none after
  // "取消" or another way out.
  static QCoro::Task<std::optional<bool>> askSecond(QWidget& page, std::unique_ptr<GprScopeChoiceDialog> dialog);

  QRadioButton* firstChoice() const { return _first; }
  QRadioButton* secondChoice() const { return _second; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* confirmButton() const { return _confirm; }

 private:
  QRadioButton* _first = nullptr;
  QRadioButton* _second = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _confirm = nullptr;
};
