// The progress of a long-image export: the step's text ("准备中..." before the first), a bar and the
// percentage, following the controller. It has no buttons; the export's end closes it.
#pragma once

#include <QFrame>

#include "app_export.h"

class JigsawToolController;
class QLabel;
class QProgressBar;

class APP_EXPORT JigsawLongProgressDialog : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;

  explicit JigsawLongProgressDialog(JigsawToolController& controller, QWidget* parent = nullptr);

  QString stepText() const;
  QString percentText() const;

 private:
  void refresh();

  JigsawToolController& _controller;
  QLabel* _step = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _percent = nullptr;
};
