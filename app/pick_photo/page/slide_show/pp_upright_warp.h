// Draws a picture turned about a vertical axis in perspective straight into a frame's pixels. Such a turn keeps
// every column of the picture upright: each frame column shows one picture column, scaled about a fixed line, so
// the source column and its scale are worked out once per frame column and each pixel costs one multiply-add.
// The picture is sampled at the nearest pixel, as QPainter samples it without SmoothPixmapTransform. The
// frame is shared out in bands of rows to a few threads of the warp's own, as QPainter shares out its work.
#pragma once

#include <QImage>
#include <QRectF>
#include <QThreadPool>
#include <QTransform>

#include <cstdint>
#include <vector>

#include "app_export.h"

class APP_EXPORT PpUprightWarp {
 public:
  PpUprightWarp();

  // Draws the opaque `image`, stretched over `placed` and then mapped by `transform`, over `frame`, as QPainter
  // does on a painter with that transform. False, with nothing drawn, when the transform does not keep columns
  // upright or either image is not QImage::Format_RGB32; the caller then paints with QPainter.
  bool draw(QImage& frame, const QImage& image, const QRectF& placed, const QTransform& transform);

 private:
  // What one frame column shows: a picture column over the frame rows firstRow … endRow − 1.
  struct Column {
    const std::uint32_t* pixels = nullptr;  // the picture column's top pixel
    float scale = 0;                        // picture rows per frame row
    float offset = 0;                       // the picture row at frame row 0
    int firstRow = 0;
    int endRow = 0;
  };
  std::vector<Column> _columns;
  QThreadPool _threads;  // helpers drawing bands of rows beside the calling thread
};
