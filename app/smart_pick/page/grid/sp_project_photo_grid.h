// What an open smart pick project shows below its title bar: the add-photos box while the project has no
// photos, "无匹配照片" while the filter matches none, else the photo grid; all of it takes files and
// folders dropped from the desktop (JPEG, PNG and camera RAW files, folders walked) while its page is on
// top, and imports them through the detail controller.
#pragma once

#include <QWidget>

#include <memory>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"

class DecodedImageCache;
class AppClock;
class OgpPickImageButton;
class QLabel;
class QStackedWidget;
class SpProjectDetailController;

class APP_EXPORT SpProjectPhotoGrid : public QWidget {
  Q_OBJECT

 public:
  SpProjectPhotoGrid(SpProjectDetailController& controller, DecodedImageCache& images,
                     std::shared_ptr<AppClock> clock, DesktopImageDropTarget::TopmostProbe isTopmost,
                     SpPhotoGridView::ExtractRawPreview extractRawPreview = {}, QWidget* parent = nullptr);
  ~SpProjectPhotoGrid() override;

  OgpPickImageButton* addPhotosButton() const { return _add; }
  QLabel* noMatchLabel() const { return _noMatch; }
  SpPhotoGridView* gridView() const { return _grid; }
  DesktopImageDropTarget* dropTarget() const { return _drop; }
  // The view shown now: the add-photos box, the no-match text or the grid.
  QWidget* shownView() const;

 private:
  void _refresh();

  SpProjectDetailController& _controller;
  QStackedWidget* _stack = nullptr;
  OgpPickImageButton* _add = nullptr;
  QLabel* _noMatch = nullptr;
  SpPhotoGridView* _grid = nullptr;
  DesktopImageDropTarget* _drop = nullptr;
};
