// The cover of the fixed-size project cards: the project's first photos as a mosaic (one photo fills the
// cover; two share it side by side; three or more give a large photo and two stacked squares, the last
// one veiled with the photo count when the project holds more than three).
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app_export.h"

class DecodedImageCache;
class QPainter;
class QVariantAnimation;

inline constexpr int kMosaicDecodeWidth = 660;

// Where the first min(photoCount, 3) photos lie in a cover of `cover`, in photo order.
APP_EXPORT std::vector<QRectF> projectMosaicTiles(int photoCount, QSizeF cover);
// "共" + count + "张" over the third photo when the project has more than three; empty otherwise.
APP_EXPORT QString projectMosaicVeilText(int photoCount, qint64 imageCount);

// The mosaic as one view: each photo decoded 660 pixels wide and cut to cover its tile at the screen's pixel
// ratio (in the decode's job when decoded through a cache), fading in once decoded, a photo that cannot be
// read a faint tile, and the veil over the third. The whole cover is drawn once into a picture at the
// screen's size and copied at each paint; it is drawn again only while a photo fades in or when one arrives
// (or is cut again for another pixel ratio). A card that composes its whole look in one picture keeps the
// cover's settled look in it instead (setDrawnByHost), draws the photos fading in over it at each paint, and
// draws the settled look again where takeChange says, on lookChanged.
class APP_EXPORT ProjectMosaicCover : public QWidget {
  Q_OBJECT

 public:
  // Through `images` off the UI thread; without it, each photo is decoded here, at once.
  ProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover, DecodedImageCache* images = nullptr,
                     QWidget* parent = nullptr);
  ~ProjectMosaicCover() override;

  int tileCount() const { return static_cast<int>(_tiles.size()); }
  QRect tileRect(int index) const;
  // The photo of a tile as drawn, cut to cover its tile's device pixels; null while its decode has not
  // answered or when it failed.
  const QImage& tileImage(int index) const;
  bool tileAwaitsDecode(int index) const;
  bool tileFailed(int index) const;
  const QString& veilText() const { return _veil; }
  // How often the whole cover was drawn, into its own picture or its host's.
  int framesDrawn() const { return _framesDrawn; }
  // False while nothing shows yet (no photo decoded, no veil): the card shows through.
  bool hasLook() const;
  // Draws the cover with its top left at the painter's origin, at the painter's device pixel ratio `ratio`.
  void paintLook(QPainter& painter, qreal ratio);
  // The same in two layers, for a host that keeps the cover in a picture of its own while photos fade in:
  // the settled look (photos shown in full, faint tiles, the veil) to keep, and the photos fading in (with
  // the veil over the last one while it fades) to draw over it at each paint. Each tile stays within its box.
  void paintSettledLook(QPainter& painter, qreal ratio);
  void paintFadingLook(QPainter& painter, qreal ratio);
  // A photo is fading in.
  bool fading() const;
  // What changed since the last call, in the cover's coordinates: where the settled look must be drawn
  // again, and where the screen must be painted again (also where a photo faded a step).
  struct Change {
    QRect settled;
    QRect shown;
  };
  Change takeChange();
  // On: the cover paints nothing itself and its host draws it with paintLook or its two layers.
  void setDrawnByHost(bool byHost);

 Q_SIGNALS:
  // What paintLook draws changed: a photo arrived or faded a step further.
  void lookChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Tile;
  void _ask(Tile& tile);
  void _show(Tile& tile, QImage image);
  // The settled look draws something within the tile's box.
  bool _settledDraws(const Tile& tile) const;
  // Cuts the tile's photo for `ratio`: at once from a photo decoded here or a cut the cache holds, otherwise
  // once the cache has made it (false until then).
  bool _cutFor(Tile& tile, qreal ratio);
  void _takeCut(Tile& tile);
  void _setCut(Tile& tile, QImage cut);
  void _drawFrame(QSize pixels, qreal ratio);
  enum class Layer { All, Settled, Fading };
  void _paint(QPainter& painter, qreal ratio, Layer layer);
  void _lookChanged(const Tile& tile, bool settledChanged);

  std::vector<std::unique_ptr<Tile>> _tiles;
  QString _veil;
  DecodedImageCache* _images;
  QImage _frame;
  bool _frameStale = true;
  bool _drawnByHost = false;
  Change _change;
  int _framesDrawn = 0;
};

// The mosaic of `photos` (their first three) as a ProjectMosaicCover; a faint box without photos.
APP_EXPORT std::unique_ptr<QWidget> buildProjectMosaicCover(const QStringList& photos, qint64 imageCount, QSize cover,
                                                            DecodedImageCache* images = nullptr);
