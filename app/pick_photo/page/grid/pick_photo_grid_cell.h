// One tile of the pick grid: the photo's thumbnail (its retouched file when there is one, decoded at 500
// pixels wide through the app's image cache) with the project's watermark over the photo's rectangle, the
// tag chips, the information strip, the recommended ribbon, the pre-retouch badge, and while the pointer is
// over it a veil with "点击看大图" and, where the project collects them, the "备注" button; the marking
// controls lie on top. A click opens the photo; a right click opens its small context menu. The cell is
// brought up to date with `setInputs`, keeping the thumbnail and the strip while the photo's file stays the
// same.
// The cell paints its tile, thumbnail, watermark, veil and badges itself (a grid shows dozens of cells at
// once) into one finished picture with rounded corners, kept until the photo, the watermark, the size or the
// hover changes, so a repaint while scrolling only copies it; only what lies over them or takes the pointer
// is a child: the chips, the strip, the hover column (made on the first hover) and the marking controls.
// While the pointer is over the cell its thumbnail grows to 1.05 about its centre, eased over 200 ms on the
// app's clock, and shrinks back when the pointer leaves.
#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/image_fit.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/page/grid/pp_rounded_picture.h"

class AppClock;
class AppFlyoutController;
class DecodedImageCache;
class PpCellThumbnail;
class PpEasedTween;
class PpPickPhotoInfoBar;
class PpPickShootTimeCache;
class PpRoundedPictureShare;
class PpWatermarkPainter;
class QLabel;
class QPushButton;
class TiledRasterShare;

struct PpGridCellInputs {
  LocalPhoto photo;
  ImageFit fit = ImageFit::Contain;  // Contain: the whole photo; Cover: fill the cell
  bool showInfo = false;
  std::optional<PpProjectSettings> settings;
  QString watermarkFolder;
  qint64 watermarkEpoch = 0;
  bool preRetouchPreset = false;  // the project pre-retouches its photos
};

struct PpGridCellHooks {
  std::function<void()> open;
  std::function<void()> openRemark;
  std::function<void()> toggleRecommended;
  // The marking controls over the cell for its photo and hover state; none: no controls.
  std::function<std::unique_ptr<QWidget>(const LocalPhoto& photo, bool hovered)> markControls;
  // Tells the controls of a hover change; none: they are made anew for the new hover state.
  std::function<void(QWidget& controls, bool hovered)> hoverMarkControls;
  // Runs the drawing of the tiled watermark's raster off the main thread; none: the shared thread pool.
  std::function<QFuture<QImage>(std::function<QImage()> job)> runRaster;
  // The tiled watermark rasters the cells of one view share, drawn where the share runs them; none: the cell
  // draws its own through runRaster.
  std::shared_ptr<TiledRasterShare> rasters;
  // Scales an arrived thumbnail off the main thread before it fades in; none: the shared thread pool.
  std::function<QFuture<QImage>(std::function<QImage()> job)> runScaling;
  // The tile pictures the cells of one grid share while they show nothing over their tile (no thumbnail, no
  // watermark yet); none: each cell paints its own.
  std::shared_ptr<PpRoundedPictureShare> tiles;
};

// Whether the hover layer offers "备注": settings present, and tags collected with a non-empty tag list or
// remarks collected.
APP_EXPORT bool ppRemarkButtonAvailable(const std::optional<PpProjectSettings>& settings);

class APP_EXPORT PickPhotoGridCell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 500;
  static constexpr int kBadgeInset = 6;
  static constexpr int kBadgeAboveStrip = 58;
  static constexpr int kChipsAboveStrip = 52;
  static constexpr int kCornerRadius = 8;
  static constexpr double kHoverZoom = 1.05;
  static constexpr int kZoomMs = 200;

  PickPhotoGridCell(PpGridCellInputs inputs, PpGridCellHooks hooks, DecodedImageCache& images,
                    PpPickShootTimeCache& shootTimes, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~PickPhotoGridCell() override;

  void setInputs(PpGridCellInputs inputs);
  const PpGridCellInputs& inputs() const { return _inputs; }
  bool hovered() const { return _hovered; }
  QStringList tagChipTexts() const;  // the chips shown now
  // The "待初修" badge where it is drawn now; none while it is not shown.
  std::optional<QRect> pendingBadgeRect() const;
  // Where the watermark is drawn: the photo's rectangle in the tile, the whole tile while its size is unknown.
  QRect watermarkRect() const;
  // The thumbnail shown in full (or the glyph of a photo that cannot be shown); false while it loads or fades in.
  bool thumbnailSettled() const;
  // How much the thumbnail is grown now: 1 at rest, kHoverZoom once the hover's zoom has run.
  double thumbnailZoom() const;
  // Counts the finished pictures made: the same number between two paints means the kept one was drawn.
  int finishedPictures() const { return _finishedPictures; }
  QPushButton* remarkButton() const { return _remark; }  // while the hover column is made
  AppFlyoutController& flyouts() { return *_flyouts; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _rebuild(bool fileChanged);
  void _layOut();
  void _setHovered(bool hovered);
  void _makeHoverColumn();
  void _remakeMarks();
  void _paintBadges(QPainter& painter) const;
  void _paintPicture(QPainter& painter) const;
  // The finished picture of now: the grid's shared tile while nothing shows over it, else one of its own.
  std::shared_ptr<const PpRoundedPicture> _paintFinished(double devicePixelRatio);
  // Nothing is drawn over the tile now (the watermark is readied first, so that its raster is asked for).
  bool _onlyTileShows(double devicePixelRatio);
  // The ribbon or "待初修" is painted with the tile.
  bool _badgesOnTile() const;
  // The finished picture may be kept: no fade and no zoom under way.
  bool _pictureSteady() const;
  void _pictureChanged();
  // "预览" and "推荐" or "取消推荐" at the pointer, over a faint barrier.
  void _showPhotoContextMenu(QPoint globalPos);

  PpGridCellInputs _inputs;
  PpGridCellHooks _hooks;
  DecodedImageCache& _images;
  PpPickShootTimeCache& _shootTimes;
  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<AppFlyoutController> _flyouts;
  bool _hovered = false;
  bool _closing = false;  // in the destructor
  // Painted by the cell, bottom to top: the tile, the thumbnail, the watermark, the veil, the badges.
  std::unique_ptr<PpCellThumbnail> _thumbnail;
  std::unique_ptr<PpWatermarkPainter> _watermark;
  std::unique_ptr<PpEasedTween> _zoom;
  std::shared_ptr<const PpRoundedPicture> _finished;
  bool _finishedStale = true;
  int _finishedPictures = 0;
  // Children, bottom to top.
  std::unique_ptr<QWidget> _chips;
  std::unique_ptr<PpPickPhotoInfoBar> _strip;
  std::unique_ptr<QWidget> _hoverColumn;  // while hovered, or hovered before since the last update
  std::unique_ptr<QWidget> _badges;  // the ribbon and "待初修" above the chips, while there are chips
  std::unique_ptr<QWidget> _marks;
  QPushButton* _remark = nullptr;  // in the hover column
};
