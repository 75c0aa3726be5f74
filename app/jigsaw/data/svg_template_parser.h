// Reading an SVG template: the canvas size from the root's view box and the photo slots, the elements whose
// id starts with "slot-", with every transform of the file applied. pugixml expands no DOCTYPE entity and
// fetches nothing.
#pragma once

#include <QList>
#include <QString>

#include <expected>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

struct JigsawSvgParse {
  int width = 1200;
  int height = 1200;
  QList<SvgPhotoSlot> slots;  // ascending index; equal indexes in the order found
};

// Clip-path slots first, then shapes (paths, rects, circles, ellipses, polygons, polylines in that order);
// each pass stops once the slots found reach `photoCount`. Text that is not XML, or path data that breaks
// the grammar, is an error.
APP_EXPORT std::expected<JigsawSvgParse, QString> parseSvgTemplate(const QString& svgText, int photoCount);
