// Holds one grid cell and shrinks it towards its centre over 200 ms while its photo is being removed from
// the shown list, growing it back when the removal is undone. Its frames follow the app's clock.
#pragma once

#include <QWidget>

#include <memory>

#include "app_export.h"

class AppClock;
class PpEasedTween;

class APP_EXPORT PpShrinkingCell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 200;
  static constexpr int kFrameMs = 16;  // as PpEasedTween's frames

  PpShrinkingCell(std::unique_ptr<QWidget> cell, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~PpShrinkingCell() override;

  QWidget& cell() const { return *_cell; }
  // Scale 0 while removing, 1 otherwise, moving from the scale of now.
  void setRemoving(bool removing);
  double scale() const { return _scale; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _applyScale(double scale);

  std::unique_ptr<QWidget> _cell;
  bool _removing = false;
  double _scale = 1;
  std::unique_ptr<PpEasedTween> _shrink;
};
