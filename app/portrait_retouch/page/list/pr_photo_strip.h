// The photo list's horizontal strip: 80 × 80 cells 10 apart, inset 10, one per visible photo in visible
// order, painted only where they show (the strip holds thousands of photos). A cell shows its thumbnail
// with its crop, the green border of the current photo or the white one of a selected photo, its place in
// the order, the edit mark and the busy ring. A click on a cell reports the photo; a press in the empty
// space clears the selection unless a modifier is held; a secondary click opens the photo's menu (reveal,
// delete after a confirmation naming what goes). While busy it takes no input.
#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"
#include "portrait_retouch/page/list/pr_cell_pictures.h"
#include "portrait_retouch/page/state/pr_crop_display_info.h"

class AppFlyoutController;
class PrThumbnailCache;

struct PrStripContent {
  std::vector<PrImage> photos{};
  std::vector<int> order{};  // indices into photos, in display order
  int currentIndex = -1;
  std::set<int> selectedIndices{};
  std::set<std::int64_t> thumbnailBusyIds{};
  std::set<std::int64_t> editedIds{};
  std::map<std::int64_t, CropDisplayInfo> cropInfos{};
  std::map<std::int64_t, int> thumbVersions{};  // a missing id counts as 0
  bool busy = false;
  QString thumbDir{};
};

struct PrStripActions {
  std::function<void(int index)> onPhotoTap{};
  std::function<void()> onClearSelection{};
  std::function<void(int index)> onDeletePhotos{};  // after the user confirmed
  std::function<void(const QString& path)> revealFile{};
};

class APP_EXPORT PrPhotoStrip : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kCell = 80;
  static constexpr int kGap = 10;
  static constexpr int kInset = 10;
  static constexpr int kHeight = kCell + 2 * kInset;

  PrPhotoStrip(PrThumbnailCache& thumbnails, PrStripActions actions, QWidget* parent = nullptr);
  ~PrPhotoStrip() override;

  void setContent(PrStripContent content);
  const PrStripContent& content() const { return _content; }
  // The cell of the place `position` in the viewport's coordinates.
  QRect cellRect(int position) const;
  // The place of the cell under `point` (viewport coordinates), or -1 for empty space.
  int positionAt(QPoint point) const;
  // The photo's index at a place of the visible order.
  int indexAt(int position) const { return _content.order.at(static_cast<std::size_t>(position)); }
  QMenu* openMenu() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _paintCell(QPainter& painter, int position);
  void _showContextMenu(int position, QPoint globalPos);
  void _confirmDelete(int index);
  void _updateScrollRange();

  PrThumbnailCache& _thumbnails;
  PrStripActions _actions;
  PrStripContent _content;
  AppFlyoutController* _menu = nullptr;
  PrCellPictures _cellPictures;
};
