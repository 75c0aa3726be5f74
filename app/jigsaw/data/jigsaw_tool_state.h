// What one opening of the jigsaw holds: photos with their sizes, flips and pan offsets, the kind and
// template, the look, the output size, the preview's scale and pan, the drag-swap and the export. The
// controller changes it; every view reads it.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/data/psd_template_meta.h"

struct JigsawToolState {
  // The four photo lists run in step: entry i of each belongs to photo i.
  QList<QString> photos;  // absolute paths
  QList<std::optional<QSize>> imageSizes;
  QList<ImageTransform> imageTransforms;
  QList<QPointF> imageCellOffsets;  // preview pixels at the current scale

  int exportState = 0;  // 0 idle, 1 exporting, 2 finished, -1 closed during an export
  bool hasExported = false;
  std::optional<QString> exportedPath;
  QString exportProgressText;
  double exportProgress = 0;

  int currentIndex = -1;
  int jigsawType = 1;     // 1 long image, 2 grid or SVG template, 3 PSD template
  int longImageType = 1;  // 1 vertical, 2 horizontal
  std::optional<JigsawTemplate> selectedTemplate;
  bool svgTemplatesLoaded = false;
  QList<PsdTemplateMeta> psdTemplates;  // as last listed

  double scale = 100;  // percent
  double borderWidth = 15;
  double spacing = 15;
  double shadowBlur = 15;
  QColor bgColor = QColor::fromRgba(0xFFFFFFFF);
  int jigsawWidth = 0;
  int jigsawHeight = 0;
  int longImageWidth = 0;
  int longImageHeight = 0;
  int templateWidth = 0;
  int templateHeight = 0;
  bool handsFreeMode = false;
  bool needsAutoScale = false;
  bool scaleFitsView = false;  // the scale is the preview's fit, not one the photographer chose
  QPointF dragOffset;
  std::optional<int> dragSourceIndex;
  std::optional<QPointF> dragMousePosition;
  std::optional<int> hoveredCellIndex;
  QString scaleText;  // the scale box: whole part of the scale and "%"

  bool hasTemplateOfType(TemplateType type) const { return selectedTemplate && selectedTemplate->type == type; }
  // Whether the chosen kind has what its export draws from: a long image always, a template kind its template.
  bool hasExportPath() const {
    if (jigsawType == 1) return true;
    if (jigsawType == 2) return hasTemplateOfType(TemplateType::grid) || hasTemplateOfType(TemplateType::svg);
    return jigsawType == 3 && hasTemplateOfType(TemplateType::psd);
  }
};
