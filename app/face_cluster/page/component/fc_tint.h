// The see-through tints the face-clustering tiles paint with: the selection green and white at an opacity.
#pragma once

#include <QColor>

#include "face_cluster/page/view/fc_uncluster_tiles.h"

inline QColor fcAccentAt(double opacity) {
  QColor colour = QColor::fromRgba(kFcSelectionGreen);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

inline QColor fcWhiteAt(double opacity) {
  QColor colour(Qt::white);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}
