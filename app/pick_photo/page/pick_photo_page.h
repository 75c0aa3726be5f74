// The desktop screen of one pick project: its controller registered by type for every part of the screen to
// find, a title strip, the pre-retouch progress strip, the star filter bar, and the grid area (the loading
// view, an empty text or the photo grid) as a drop target for more photos. Everything is rebuilt from the
// controller on each of its change notices; the controller goes when the page goes.
#pragma once

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/page/grid/pp_pick_grid_layout.h"
#include "pick_photo/page/title_bar/pick_photo_title_bar.h"

class AppClock;
class QThreadPool;
class TiledRasterShare;
class DecodedImageCache;
struct LocalPhoto;
class PickPhotoController;
class PpPhotoMarkingFlow;
class PpPickConfirmDock;
class PpPickPhotoGrid;
class PpPickShootTimeCache;
class PpRoundedPictureShare;
class PpGalleryWatermark;
struct PpGridCellInputs;
class PpStarFilterBar;
class QLabel;
class QProgressBar;
class QStackedLayout;
class ServiceRegistry;

struct PickPhotoPageDeps {
  ServiceRegistry& registry;  // these outlive the page
  DecodedImageCache& images;
  std::shared_ptr<AppClock> clock;
  // The page's controller for its project and path set; registered unless one is registered already.
  std::function<std::unique_ptr<PickPhotoController>(PpProject, std::optional<QSet<QString>>)> makeController;
  // Lays a full page (a gallery) over the pick page.
  std::function<void(std::unique_ptr<QWidget> page)> pushPage;
  // Takes the top page away: an open gallery, or the pick page itself from its close button.
  std::function<void()> popPage;
  // Asks before a mark that needs it; true when confirmed. None: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm{};
  std::function<void(const QString&)> showSuccess{};
  std::function<void(const QString&)> showError{};
  DesktopImageDropTarget::TopmostProbe isTopmost{};  // none: the page's window shows it on top
  // The title bar's server, window, exports and the dialogs it opens; its clock is the page's when none.
  PickPhotoTitleBarDeps titleBar{};
};

class APP_EXPORT PickPhotoPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleHeight = PickPhotoTitleBar::kHeight;
  static constexpr int kLoadingBarWidth = 300;

  PickPhotoPage(PickPhotoPageDeps deps, PpProject project,
                std::optional<QSet<QString>> pickOnlyNormalizedPaths = std::nullopt, QWidget* parent = nullptr);
  ~PickPhotoPage() override;

  // The registered controller; none once it is gone.
  PickPhotoController* controller() const;
  PpPickPhotoGrid* grid() const { return _grid; }
  PickPhotoTitleBar* titleBar() const { return _titleBar; }
  PpPickConfirmDock* dock() const { return _dock; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build();
  QWidget* _buildTitleBar();
  void _playSlideShow();
  QWidget* _buildGridArea();
  // The confirm dock floating over the bottom of the grid, and the chooser and confirmation it starts.
  void _buildDock();
  void _rebuildDock();
  QCoro::Task<> _openChooser(std::optional<std::int64_t> packageId);
  // Every section from the controller as it is now.
  void _rebuild();
  void _rebuildGrid();
  // The grid's geometry for the window's width and the controller's options now.
  PpPickGridGeometry _gridGeometry() const;
  std::unique_ptr<QWidget> _makeCell(const LocalPhoto& photo);
  void _updateCell(QWidget& cell, const LocalPhoto& photo);
  // What a cell shows of the photo under the controller's display options now.
  PpGridCellInputs _cellInputs(const LocalPhoto& photo) const;
  // The gallery of the list condition, at the photo's place in the shown list.
  void _openGallery(int index);
  void _openRemark(const LocalPhoto& photo);
  // The controller's own photo at the path; none once it left the list.
  LocalPhoto* _ownPhoto(const QString& path) const;
  QCoro::Task<> _importDropped(std::vector<DropItem> items);
  QCoro::Task<bool> _confirm(QString title, QString content);
  // Runs a cell's picture work on the page's picture threads.
  std::function<QFuture<QImage>(std::function<QImage()>)> _onPictureThreads() const;

  PickPhotoPageDeps _deps;
  QPointer<PickPhotoController> _controller;
  std::unique_ptr<PpPickShootTimeCache> _shootTimes;
  std::unique_ptr<PpPhotoMarkingFlow> _marking;
  std::unique_ptr<PpGalleryWatermark> _galleryWatermark;
  // Where the cells draw their tiled watermarks and scale their arrived thumbnails: off the shared pool,
  // which Qt's own scaling and conversion of the cells' pictures on the main thread split their work over and
  // wait for. Kept by every cell.
  std::shared_ptr<QThreadPool> _pictureThreads;
  // The tiled watermark rasters of the grid's cells, one for each cell size, drawn on the threads above.
  std::shared_ptr<TiledRasterShare> _rasterShare;
  // The tiles the grid's cells draw while nothing shows over them yet, one for each cell size.
  std::shared_ptr<PpRoundedPictureShare> _tileShare;
  PickPhotoTitleBar* _titleBar = nullptr;
  QProgressBar* _retouchStrip = nullptr;
  QWidget* _filterLine = nullptr;
  PpStarFilterBar* _filterBar = nullptr;
  QStackedLayout* _areaStack = nullptr;
  QProgressBar* _loadingBar = nullptr;
  QLabel* _emptyText = nullptr;
  PpPickPhotoGrid* _grid = nullptr;
  PpPickConfirmDock* _dock = nullptr;
  QPointer<QWidget> _gallery;  // the open gallery page, while it is open
};
