// The SVG jigsaw at its output size: the template's art without its slot elements, then each photo clipped
// to its slot's outline. No border, gap or shadow.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/service/jigsaw_export_frame.h"

struct JigsawSvgImageInput {
  SvgLayout layout;
  std::optional<QString> artText;  // the template's SVG; none: photos over the plain background
  QList<std::optional<QImage>> photos;  // by slot position
  JigsawExportFrame frame;
};

APP_EXPORT QImage renderJigsawSvgImage(const JigsawSvgImageInput& input);
// The art without slot elements drawn over the canvas; a failure is logged and leaves the canvas as it was.
APP_EXPORT void drawJigsawSvgBackground(QImage& canvas, const QString& artText);
