// The tag entry dialog "添加标签" of the pick settings: a text box of at most 20 characters, focused at
// open, and "确定". "确定" (or Enter) hands the trimmed text, cut to four characters, to the callback and
// closes the dialog; a blank entry does nothing and the dialog stays open.
#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>

#include "app_export.h"

class QPushButton;
class SettingsTextBox;

class APP_EXPORT LocalTagInput : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxTyped = 20;
  static constexpr int kMaxSide = 300;

  explicit LocalTagInput(std::function<void(QString)> onTag, QWidget* parent = nullptr);

  // Opens the dialog over the window of `context`; completes when it has closed.
  static QCoro::Task<> open(QWidget* context, std::function<void(QString)> onTag);

  SettingsTextBox* textBox() const { return _box; }
  QPushButton* confirmButton() const { return _confirm; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _confirmEntry();

  std::function<void(QString)> _onTag;
  SettingsTextBox* _box = nullptr;
  QPushButton* _confirm = nullptr;
};
