// The dashed square with a plus that a page without photos shows once its models are there; a release of the
// primary button on it asks for the import menu at that point.
#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

#include "app_export.h"

class APP_EXPORT ModelImportBox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 200;

  // `onRelease` gets the point in the box's own coordinates.
  explicit ModelImportBox(std::function<void(QPoint at)> onRelease, QWidget* parent = nullptr);
  void setOnRelease(std::function<void(QPoint at)> onRelease) { _onRelease = std::move(onRelease); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(QPoint)> _onRelease;
  bool _hovered = false;
};
