// The covers inside project cards: a 3 × 3 grid of tiles with 1-pixel gaps, faint tiles for what is
// missing, and the square face avatar of a cached cover file.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app_export.h"

class FadeInImageWidget;

// Tile k (k = 3 × row + column) of a 3 × 3 grid over `area`: every tile but those of the last column has a
// 1-pixel gap on its right, every tile but those of the last row one below.
APP_EXPORT QRect coverGridTile(int k, QSize area);

// A grid over `area` whose tiles `tile` builds for their size (null: a faint empty tile).
APP_EXPORT std::unique_ptr<QWidget> buildCoverTileGrid(
    QSize area, const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile);
// A faint box; with `photoIconSize` > 0, a photo icon of that size in its middle.
APP_EXPORT std::unique_ptr<QWidget> faintCoverBox(QSize size, double photoIconSize = 0);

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
