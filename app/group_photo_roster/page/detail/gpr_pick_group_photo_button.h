// The square that picks the group photo while the project has none: a 198 × 198 dashed square with a plus
// in its middle, brighter under the pointer and dimmed while the roster is busy, above the text
// "点击导入合照（jpg,png）".
#pragma once

#include <QWidget>
#include <functional>

#include "app_export.h"

class APP_EXPORT GprPickGroupPhotoButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 198;

  explicit GprPickGroupPhotoButton(std::function<void()> onPick, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool busy() const { return _busy; }
  bool hovered() const { return _hovered; }
  QWidget* square() const { return _square; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> _onPick;
  QWidget* _square = nullptr;
  bool _busy = false;
  bool _hovered = false;
};
