// The cells' ready pictures dressed in their faces (SpCellFace: the tint, the veil, the information bar's
// band, the "more" glyph and the frame), made once for each picture and face and then copied whole while
// scrolling, so that a cell seen before costs one copy and its words. A picture is found by the identity of
// the ready picture it was made from, the face and the cell's size, so a cell whose look changes (marked,
// hovered, veiled, the bar turned off, a new picture) is dressed anew at its next paint and never shows the
// old face. The pictures are kept up to a budget, the least recently shown going first.
#pragma once

#include <QCache>
#include <QImage>
#include <QSizeF>

#include "app_export.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"

class APP_EXPORT SpCellFaces {
 public:
  static constexpr qint64 kBudgetKiB = 64 * 1024;

  SpCellFaces();

  // `picture` (a cell's ready picture of `cell`'s size) with `face` drawn on; null when it is too large to keep.
  const QImage* dressed(const QImage& picture, const SpCellFace& face, QSizeF cell);
  int count() const { return _dressed.count(); }

 private:
  struct Key {
    qint64 picture = 0;
    SpCellFace face;
    QSizeF cell;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) {
    return qHashMulti(seed, key.picture, key.face, key.cell.width(), key.cell.height());
  }

  QCache<Key, QImage> _dressed;
};
