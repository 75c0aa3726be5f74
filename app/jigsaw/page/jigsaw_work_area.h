// The dialog's work area: the empty view that asks for photos, or the photo list beside the middle panel.
// Files and folders dropped on it become photos while no export runs.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "jigsaw/page/jigsaw_dialog_deps.h"
#include "utils/detached_tasks.h"
#include "utils/drop_import_paths.h"

class DecodedImageCache;
class DesktopImageDropTarget;
class JigsawMiddlePanel;
class JigsawPhotoStrip;
class JigsawToolController;
class QLabel;
class QPushButton;
class QStackedWidget;

class APP_EXPORT JigsawWorkArea : public QWidget {
  Q_OBJECT

 public:
  JigsawWorkArea(JigsawToolController& controller, DecodedImageCache& images, JigsawDialogDeps deps,
                 QWidget* parent = nullptr);

  QWidget* emptyBox() const { return _emptyBox; }
  QLabel* countLabel() const { return _count; }
  QPushButton* addButton() const { return _add; }
  JigsawPhotoStrip* photoStrip() const { return _strip; }
  JigsawMiddlePanel* middlePanel() const { return _middle; }
  DesktopImageDropTarget* dropTarget() const { return _drop; }
  // What a drop hands over; public for the drop target's callback.
  void takeDrop(const std::vector<DropItem>& items);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildEmptyView();
  QWidget* buildPhotoColumn(DecodedImageCache& images);
  void refresh();
  QCoro::Task<> pickAndAdd();

  JigsawToolController& _controller;
  JigsawDialogDeps _deps;
  QStackedWidget* _pages = nullptr;
  QWidget* _emptyBox = nullptr;
  QLabel* _count = nullptr;
  QPushButton* _add = nullptr;
  JigsawPhotoStrip* _strip = nullptr;
  JigsawMiddlePanel* _middle = nullptr;
  DesktopImageDropTarget* _drop = nullptr;
  DetachedTasks _picks;
};
