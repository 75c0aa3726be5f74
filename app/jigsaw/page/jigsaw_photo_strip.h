// The dialog's list of picked photos: one 98-pixel tile per photo in jigsaw order, framed in the accent
// colour while selected. A click selects; pressing and moving drags the tile to a new place in the list;
// under the mouse the tile shows replace and delete buttons.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"

class DecodedImageCache;
class JigsawToolController;

class APP_EXPORT JigsawPhotoStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileSide = 100;  // the 98-pixel thumbnail in its one-pixel frame
  static constexpr int kGap = 10;
  static constexpr int kThumbnailDecodeWidth = 300;

  JigsawPhotoStrip(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                   QWidget* parent = nullptr);

  QRect tileRect(int index) const;
  QRect replaceButtonRect(int index) const;
  QRect deleteButtonRect(int index) const;
  // Where a tile dropped at height `y` goes, counted before it is taken out of the list.
  int dropIndexAt(int y) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Press {
    int index = -1;
    QPoint at;
    bool dragging = false;
  };
  std::optional<int> tileAt(QPoint point) const;
  void paintTile(QPainter& painter, int index, QRect rect, bool hovered) const;
  QCoro::Task<> replace(int index);

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  FilePickers _pickers;
  std::optional<Press> _press;
  QPoint _pointer;
  std::optional<int> _hovered;
  DetachedTasks _picks;
};
