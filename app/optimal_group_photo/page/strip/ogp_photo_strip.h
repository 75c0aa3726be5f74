// The detail page's photo strip: a list view of square thumbnails painted from the app-wide decoded-image
// cache, so that projects of hundreds of photos scroll smoothly. Each tile shows its badges, a tooltip
// with the photo's details over its information mark, and a menu on a right click; what the tile actions
// do is the page's.
#pragma once

#include <QAbstractListModel>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile.h"
#include "page/component/common/photo_grid_base.h"

class DecodedImageCache;

inline constexpr int kOgpStripThumbSide = 80;
inline constexpr int kOgpStripNameWidth = 84;
inline constexpr int kOgpStripThumbDecodeWidth = 500;

struct OgpPhotoStripActions {
  std::function<void(int row, Qt::KeyboardModifiers modifiers)> onTap;
  std::function<void(int row, int rating)> onStarRating;
  std::function<void(int row)> onReveal;
  std::function<void(int row)> onDelete;
  std::function<void(int row)> onAutoBest;
};

// Where a tile's parts lie inside its cell.
struct OgpStripTileGeometry {
  QRect thumb;
  QRect starBadge;     // top left, 4 in
  QRect editedMarker;  // 18 × 18, 4 from the top right
  QRect primaryBadge;  // "最佳", 2 from the bottom left
  QRect leastDefectBadge;  // "瑕疵最少", 2 from the bottom right
  QRect infoMarker;    // 16 × 16, 2 from the bottom left, while hovered
  QRect name;
};
APP_EXPORT OgpStripTileGeometry ogpStripTileGeometry(const QRect& cell, const OgpStripTile& tile);

class APP_EXPORT OgpPhotoStripModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void setTiles(std::vector<OgpStripTile> tiles);
  const std::vector<OgpStripTile>& tiles() const { return _tiles; }
  const OgpStripTile* tile(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<OgpStripTile> _tiles;
};

class APP_EXPORT OgpPhotoStrip final : public PhotoGridBase {
  Q_OBJECT

 public:
  static constexpr qint64 kInfoTipDelayMs = 250;
  static constexpr qint64 kPrimaryTipDelayMs = 400;
  static constexpr int kInfoTipShownMs = 20000;

  OgpPhotoStrip(DecodedImageCache& images, OgpPhotoStripActions actions,
                std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);
  ~OgpPhotoStrip() override;

  void setTiles(std::vector<OgpStripTile> tiles);
  OgpPhotoStripModel& stripModel() { return _model; }
  DecodedImageCache& images() { return _images; }
  // The tooltip text the pointer would raise at `viewportPos`, and after how long; none off the marks.
  struct Tip {
    QString text;
    qint64 delayMs = 0;
    int shownMs = -1;
  };
  std::optional<Tip> tipAt(QPoint viewportPos) const;
  // The 80 × 80 thumbnail of `row` in viewport coordinates; empty for a row that does not exist.
  QRect thumbRect(int row) const;
  // The menu a right click on `row` opens.
  std::vector<MenuEntry> rowMenu(int row) override;

 protected:
  QRect tileOfCell(const QRect& cell) const override { return cell; }
  bool hasPreview(int) const override { return false; }
  void openPreview(int) override {}
  void closePreview() override {}
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int) const override { return false; }
  int selectedRowCount() const override { return 0; }
  void clearSelectedRows() override {}
  void selectAllRows() override {}
  bool isSelectAllKey(const QKeyEvent&) const override { return false; }
  bool hasRowMenu(int row) const override { return _model.tile(row) != nullptr; }
  void selectRowForMenu(const RowClick&) override {}

  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _scheduleTip(QPoint viewportPos);

  DecodedImageCache& _images;
  OgpPhotoStripActions _actions;
  std::shared_ptr<AppClock> _clock;
  OgpPhotoStripModel _model;
  std::unique_ptr<AppTimer> _tipTimer;
  QString _pendingTip;
};
