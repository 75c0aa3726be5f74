// The covers inside project cards: a 3 × 3 grid of tiles with 1-pixel gaps, or two rows of three square
// cells placed at the top centre of their region, faint tiles for what is missing, and the square face
// avatar of a cached cover file.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class FadeInImageWidget;

// Tile k (k = 3 × row + column) of a 3 × 3 grid over `area`: every tile but those of the last column has a
// 1-pixel gap on its right, every tile but those of the last row one below.
APP_EXPORT QRect coverGridTile(int k, QSize area);

// A grid over `area` whose tiles `tile` builds for their size (null: a faint empty tile).
APP_EXPORT std::unique_ptr<QWidget> buildCoverTileGrid(
    QSize area, const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile);
// A faint box; with `photoIconSize` > 0, a photo icon of that size in its middle, drawn in `iconColour`
// (none: white at 30 %).
APP_EXPORT std::unique_ptr<QWidget> faintCoverBox(QSize size, double photoIconSize = 0,
                                                  std::optional<QColor> iconColour = std::nullopt);
// The filler of a cell with nothing to show: a plain square of white at 10 %.
APP_EXPORT std::unique_ptr<QWidget> coverFillerTile(QSize size);

// The side of a square cell when three cells and two 1-pixel gaps fill `width`.
APP_EXPORT double coverCellSide(double width);
// The cell side of two rows of three in `width` × `height`: the width's cell side, or less when two rows
// and their 1-pixel gap would not fit the height.
APP_EXPORT double sixCellCoverSide(double width, double height);
// Cell k (k = 3 × row + column) of two rows of three square cells of `side`, the rows centred across `width`.
APP_EXPORT QRect sixCellCoverTile(int k, double width, double side);
// The two rows over `width`, 2 × side + 1 high, whose cells `tile` builds (null: the 10 % filler).
APP_EXPORT std::unique_ptr<QWidget> buildSixCellCoverGrid(
    double width, double side, const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile);
// The region a cover sits in: `area` tinted white at 5 %, with `content` at its top centre.
APP_EXPORT std::unique_ptr<QWidget> buildTopCentredCoverRegion(QSize area, std::unique_ptr<QWidget> content);

// A cover file shown as a square of `side`, fading in and clipped to `cornerRadius`; an empty path or an
// unreadable file shows the placeholder: a faint square with a person icon of half the side.
class APP_EXPORT CoverAvatarImage : public QWidget {
  Q_OBJECT

 public:
  CoverAvatarImage(QString path, double side, double cornerRadius, QWidget* parent = nullptr);

  const QString& path() const { return _path; }
  bool showsPlaceholder() const;
  FadeInImageWidget* image() const { return _image; }

 private:
  QString _path;
  FadeInImageWidget* _image = nullptr;
  QWidget* _placeholder = nullptr;
};
