// The model and delegate of the not-yet-clustered photo grid: cell 0 is the add-photos tile, cell i the
// photo at position i − 1 of the view's list. Only the cells on screen are painted, and only they ask for
// their photo to be decoded.
#pragma once

#include <QAbstractListModel>
#include <QRect>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"
#include "face_cluster/page/view/fc_cell_image_cache.h"
#include "face_cluster/page/view/fc_photo_list_model.h"

class DecodedImageCache;

// The add-photos tile is the one cell before the photos.
class FcUnclusterPhotoModel : public FcPhotoListModel {
 public:
  explicit FcUnclusterPhotoModel(QObject* parent = nullptr) : FcPhotoListModel(1, parent) {}
  static int rowOfPosition(int position) { return position + 1; }
};

class APP_EXPORT FcUnclusterPhotoDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using Probes = FcPhotoCellProbes;

  FcUnclusterPhotoDelegate(const FcUnclusterPhotoModel& model, DecodedImageCache& images, Probes probes,
                           QObject* parent = nullptr);

  // Cells are laid out edge to edge; each square keeps half the gap on every side.
  static constexpr int kHalfGap = 5;
  static QRect squareOf(const QRect& cell) { return cell.adjusted(kHalfGap, kHalfGap, -kHalfGap, -kHalfGap); }

  void setCellSide(int side) { _side = side; }
  int cellSide() const { return _side; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const FcUnclusterPhotoModel& _model;
  DecodedImageCache& _images;
  mutable FcCellImageCache _cells;
  Probes _probes;
  int _side = 190;
};
