// Paints the strip's tiles: the thumbnail from the decoded-image cache (covering the square on a faint
// white ground), the highlight border, the star, edited, "最佳" and "瑕疵最少" badges, the information mark
// of the hovered tile and the file name below.
#pragma once

#include <QStyledItemDelegate>

#include "app_export.h"

class OgpPhotoStrip;

class APP_EXPORT OgpStripTileDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit OgpStripTileDelegate(OgpPhotoStrip& strip);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  OgpPhotoStrip& _strip;
};

// The fonts of the tile's badges and its name line.
APP_EXPORT QFont ogpStripBadgeFont();
APP_EXPORT QFont ogpStripNameFont();
// The height of a tile's name line: a whole name of that font, fallback glyphs and underscores included.
APP_EXPORT int ogpStripNameLineHeight();
