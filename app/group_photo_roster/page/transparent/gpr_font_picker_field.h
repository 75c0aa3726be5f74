// The transparent roster's font family: the field "字体" showing the chosen family (the platform family when
// none is chosen) or a ring while the families load, and its picker "选择字体" with a search box, the
// families in picker order (the chosen one bold and selected) or "无匹配字体", and "取消".
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class ProgressRing;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The platform family first (always offered), then the preferred families present in their fixed order,
// then every other family by its lower-case name; each family once.
APP_EXPORT QStringList sortGprFontFamiliesForPicker(const QStringList& families);

class APP_EXPORT GprFontPickerDialog : public ContentDialog {
  Q_OBJECT

 public:
  GprFontPickerDialog(QStringList families, QString current, QWidget* parent = nullptr);

  // The chosen family; none when cancelled.
  static QCoro::Task<std::optional<QString>> ask(QWidget& context, std::unique_ptr<GprFontPickerDialog> dialog);

  QLineEdit* search() const { return _search; }
  QListWidget* list() const { return _list; }
  QLabel* noMatch() const { return _noMatch; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  void _filter();

  QStringList _families;
  QString _current;
  QLineEdit* _search = nullptr;
  QStackedWidget* _states = nullptr;
  QListWidget* _list = nullptr;
  QLabel* _noMatch = nullptr;
  QPushButton* _cancel = nullptr;
};

class APP_EXPORT GprFontPickerField : public QWidget {
  Q_OBJECT

 public:
  explicit GprFontPickerField(QWidget* parent = nullptr);

  // A rebuild: the families offered, the chosen family (possibly blank) and whether they still load.
  void setState(QStringList families, QString value, bool loading);
  QString displayValue() const;
  QPushButton* field() const { return _field; }
  bool loading() const { return _loading; }

 Q_SIGNALS:
  void changed(const QString& family);

 private:
  QCoro::Task<> _openPicker();

  QStringList _families;
  QString _value;
  bool _loading = true;
  QPushButton* _field = nullptr;
  QLabel* _text = nullptr;
  ProgressRing* _ring = nullptr;
  std::optional<QCoro::Task<>> _picking;
};
