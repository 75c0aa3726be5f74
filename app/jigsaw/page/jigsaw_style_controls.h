// The look of a long image or template jigsaw: border, spacing and shadow sliders (left out for SVG
// templates, whose art holds its own frame) and the background swatches, the last of which opens a colour
// picker. Every change goes to the controller; the controls follow its state.
#pragma once

#include <QWidget>

#include <array>

#include "app_export.h"
#include "utils/detached_tasks.h"

class JigsawToolController;
class QLabel;
class QSlider;
class QToolButton;

class APP_EXPORT JigsawStyleControls : public QWidget {
  Q_OBJECT

 public:
  JigsawStyleControls(JigsawToolController& controller, bool withSliders, QWidget* parent = nullptr);

  // Border, spacing and shadow, or nullptr without sliders.
  QSlider* slider(int row) const { return _sliders[size_t(row)]; }
  // White, blue, red, custom.
  QToolButton* swatch(int index) const { return _swatches[size_t(index)]; }
  void refresh();

 private:
  void addSliderRow(int row, const QString& label);
  void addBackgroundRow();
  QCoro::Task<> pickColour();

  JigsawToolController& _controller;
  std::array<QSlider*, 3> _sliders{};
  std::array<QLabel*, 3> _values{};
  std::array<QToolButton*, 4> _swatches{};
  DetachedTasks _colourDialogs;
};
