// The dialog's middle panel: the toolbar (hands-free, fit to view, the scale box), the preview that the jigsaw
// type and template call for, and the size indicator. The wheel and the trackpad zoom the preview one step
// per event; a drag-swap under way follows the pointer over the preview.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "jigsaw/page/jigsaw_dialog_deps.h"
#include "utils/detached_tasks.h"

class DecodedImageCache;
class JigsawToolController;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

class APP_EXPORT JigsawMiddlePanel : public QWidget {
  Q_OBJECT

 public:
  JigsawMiddlePanel(JigsawToolController& controller, DecodedImageCache& images, JigsawDialogDeps deps,
                    QWidget* parent = nullptr);

  QToolButton* handsFreeButton() const { return _handsFree; }
  QToolButton* fullViewButton() const { return _fullView; }
  QComboBox* scaleBox() const { return _scaleBox; }
  QLabel* sizeText() const { return _sizeText; }
  QWidget* preview() const { return _preview; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void replacePreviewIfNeeded();
  void applyScaleText(const QString& text);
  void applyScroll(double delta);
  bool sizeEditable() const;

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  JigsawDialogDeps _deps;
  QToolButton* _handsFree = nullptr;
  QToolButton* _fullView = nullptr;
  QComboBox* _scaleBox = nullptr;
  QLabel* _sizeText = nullptr;
  QWidget* _previewArea = nullptr;
  QVBoxLayout* _previewLayout = nullptr;
  QWidget* _preview = nullptr;
  int _previewKind = -1;
  DetachedTasks _sizeDialogs;
};
