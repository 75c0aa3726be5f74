// The 48 built-in grid templates for 2 to 9 photos, and the SVG templates of the cloud list joined after
// them. The SVG map is process-wide: it outlives the controller that loaded it, so the next opening of the
// jigsaw shows the last list until a new one arrives.
#pragma once

#include <QList>
#include <QMap>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

class APP_EXPORT TemplatePresets {
 public:
  // Photo count to that count's SVG templates, ascending by count.
  using SvgTemplateMap = QMap<int, QList<JigsawTemplate>>;

  // The built-in grids in photo-count order, then by their listed order.
  static const QList<JigsawTemplate>& allGridTemplates();
  // The grids of that count in order, then the SVG templates of that count.
  static QList<JigsawTemplate> getTemplatesByCount(int count);
  // The distinct counts of the grids and the SVG templates, ascending.
  static QList<int> getAvailablePhotoCounts();
  // Replaces the SVG templates whole.
  static void setSvgTemplates(const SvgTemplateMap& templates);
  static SvgTemplateMap svgTemplates();
};
