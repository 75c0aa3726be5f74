// What every template export draws from besides its layout: flips, pan offsets, background, the output
// size and the preview frame (scale and stored jigsaw size) in which the pan offsets were made.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include "jigsaw/data/jigsaw_template.h"

struct JigsawExportFrame {
  QList<ImageTransform> transforms;
  QList<QPointF> offsets;  // preview pixels
  QColor background = Qt::white;
  int width = 0;
  int height = 0;
  double scale = 100;
  int jigsawWidth = 0;
  int jigsawHeight = 0;
};
