// The dialog's right panel: the kind switch (long image, template, PSD template), then what the kind offers
// (the layout choice, the template selector or the PSD panel with its hint), the look controls and the
// export button. It rebuilds its middle part when the kind changes and follows the controller otherwise.
#pragma once

#include <QWidget>

#include <array>

#include "app_export.h"
#include "jigsaw/page/jigsaw_dialog_deps.h"

class JigsawStyleControls;
class JigsawToolController;
class ProgressRing;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class APP_EXPORT JigsawRightPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;

  JigsawRightPanel(JigsawToolController& controller, JigsawDialogDeps deps, QWidget* parent = nullptr);

  QPushButton* kindButton(int type) const { return _kinds[size_t(type - 1)]; }
  QPushButton* exportButton() const { return _export; }
  QRadioButton* layoutButton(int longImageType) const { return _layouts[size_t(longImageType - 1)]; }
  JigsawStyleControls* styleControls() const { return _style; }
  QWidget* kindContent() const { return _content; }

 Q_SIGNALS:
  void exportRequested();

 private:
  void refresh();
  void rebuildContent();
  QWidget* buildLayoutChoice(QWidget* parent);

  JigsawToolController& _controller;
  JigsawDialogDeps _deps;
  std::array<QPushButton*, 3> _kinds{};
  std::array<QRadioButton*, 2> _layouts{};
  QVBoxLayout* _contentSlot = nullptr;
  QWidget* _content = nullptr;
  QWidget* _selectorFrame = nullptr;
  JigsawStyleControls* _style = nullptr;
  QPushButton* _export = nullptr;
  ProgressRing* _busyRing = nullptr;
  QLabel* _exportLabel = nullptr;
  int _shape = -1;
};
