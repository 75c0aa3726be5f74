// The thumbnails of the grid's cells made ready at the size they are shown: scaled smoothly from the decoded
// picture and cut to the cell's rounded corners on the worker pool, so that a cell already seen is painted
// by copying its picture instead of scaling the decoded one again at every frame. A cell not ready yet is
// asked for here and painted the quick way meanwhile; a picture made ready repaints the grid. The pictures
// are kept up to a budget, the least recently shown going first.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

#include <vector>

#include "app_export.h"

struct SpCellPictureKey {
  qint64 source = 0;  // the decoded picture's cache key: a new decode is a new picture
  QSize cell;         // in device pixels
  bool wholePhoto = true;
  QRgb ground = 0;
  QRgb page = 0;
  bool operator==(const SpCellPictureKey&) const = default;
};
APP_EXPORT size_t qHash(const SpCellPictureKey& key, size_t seed = 0);

// How a cell's picture is made: its size in device pixels and their ratio to the painter's, the fit, the
// radius of its corners in the painter's pixels, and the ground under the photo.
struct SpCellPictureShape {
  QSize deviceSize;
  double ratio = 1;
  bool wholePhoto = true;
  double radius = 0;
  QRgb ground = 0;  // transparent: none
  // The opaque colour the grid lies on: the picture is made on it, corners included, so that it is copied to
  // the screen rather than blended. Transparent: the cut corners stay transparent.
  QRgb page = 0;
};

// `source` fitted into the cell (whole, or filling it), smoothly scaled, on the ground, cut to the rounded
// corners, on the page when one is given. It carries the ratio, so it paints at the cell's size.
APP_EXPORT QImage spMakeCellPicture(const QImage& source, const SpCellPictureShape& shape);

class APP_EXPORT SpCellPictures : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kBudgetKiB = 128 * 1024;
  static constexpr int kMaxInFlight = 32;  // a fast scroll asks for more than the pool can make in time

  explicit SpCellPictures(QObject* parent = nullptr);
  ~SpCellPictures() override;

  // The ready picture of a cell, or null after asking for it (at most once while it is made).
  const QImage* find(const QImage& source, const SpCellPictureShape& shape);
  int inFlight() const { return static_cast<int>(_making.size()); }

 Q_SIGNALS:
  void pictureReady();

 private:
  struct Wanted {
    SpCellPictureKey key;
    QImage source;
    SpCellPictureShape shape;
  };
  struct Made {
    SpCellPictureKey key;
    QImage picture;
  };
  void _startBatch();

  QCache<SpCellPictureKey, QImage> _ready;
  QSet<SpCellPictureKey> _making;  // asked for and not made yet, the batch waiting to start included
  std::vector<Wanted> _batch;      // asked for during the current paint
};
