// The closed-eye check's photo grid: a virtual list of the photos the filter shows, as many columns as fit with
// tiles at most 150 wide, 150 high and 8 apart. Only the tiles on screen are painted and ask for their
// thumbnail (decoded 400 px wide through the image cache). A tile grows to 103 % while hovered, shows its delete
// button while photos may be removed, opens the viewer on a click and its correction menu on a right click.
#pragma once

#include <QCache>
#include <QList>
#include <QPixmap>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/photo_grid_base.h"
#include "page/eye_detection/eye_detection_photo.h"
#include "page/eye_detection/eye_detection_tile_painter.h"

class DecodedImageCache;
class QTimer;
class QVariantAnimation;

struct EyeDetectionPhotoGridHooks {
  std::function<void(int photoIndex)> open;
  std::function<void(int photoIndex)> remove;
  std::function<std::vector<MenuEntry>(int photoIndex)> menu;
};

class APP_EXPORT EyeDetectionPhotoGrid final : public PhotoGridBase {
  Q_OBJECT

 public:
  static constexpr int kMaxTileWidth = 150;
  static constexpr int kTileHeight = 150;
  static constexpr int kGap = 8;
  static constexpr int kDecodeWidth = 400;
  static constexpr double kHoverScale = 1.03;
  static constexpr int kHoverMs = 100;

  // The photos and the cache outlive the grid.
  EyeDetectionPhotoGrid(const EyePhotoList& photos, DecodedImageCache& images, EyeDetectionPhotoGridHooks hooks,
                        std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~EyeDetectionPhotoGrid() override;

  // The indices of the photos shown, in order, and whether photos may be removed; repaints.
  void setShown(QList<int> indices, bool removable);
  const QList<int>& shown() const { return _shown; }
  int columnCount() const { return _columns; }
  int tileWidth() const { return _tileWidth; }
  // The tile of a photo of the list, in viewport coordinates; empty when it is not shown.
  QRect tileOfPhoto(int photoIndex) const;
  void doItemsLayout() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  QRect tileOfCell(const QRect& cell) const override { return cell.adjusted(0, 0, -kGap, -kGap); }
  bool hasPreview(int) const override { return false; }
  void openPreview(int) override {}
  void closePreview() override {}
  void hoveredRowChanged(int row) override;
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int) const override { return false; }
  int selectedRowCount() const override { return 0; }
  void clearSelectedRows() override {}
  void selectAllRows() override {}
  bool hasRowMenu(int row) const override { return row >= 0 && row < _shown.size(); }
  void selectRowForMenu(const RowClick&) override {}
  std::vector<MenuEntry> rowMenu(int row) override;

 private:
  class Model;
  class Delegate;
  friend class Delegate;

  void _fitColumns();
  const QImage* _thumbnail(const QString& path) const;
  // The photo's tile at rest ready to paint, drawn again when its marks or its thumbnail changed; none while
  // the thumbnail decodes.
  const QPixmap* _prepared(const EyePhotoState& photo) const;
  void _followWork();

  const EyePhotoList& _photos;
  DecodedImageCache& _images;
  EyeDetectionPhotoGridHooks _hooks;
  Model* _model = nullptr;
  QList<int> _shown;
  bool _removable = false;
  int _columns = 1;
  int _tileWidth = kMaxTileWidth;
  QVariantAnimation* _grow = nullptr;
  double _hoverScale = 1.0;
  bool _deleteHovered = false;
  QTimer* _spin = nullptr;
  double _ringAngle = 0;
  mutable QImage _lastThumbnail;
  QPixmap _badge;
  mutable EyeTileCorners _corners;  // at the pixel ratio the last tile was drawn ahead at
  struct PreparedTile {
    QPixmap picture;
    EyeTileMarks marks;     // what the picture shows over the photo
    qint64 thumbnailKey{};  // the decoded thumbnail it was drawn from
  };
  mutable QCache<QString, PreparedTile> _preparedTiles{400};  // by file, at the current tile size
};
