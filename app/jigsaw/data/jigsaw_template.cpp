/*
 * Maps each template type to its fixed text; a value outside the enum gives an empty string.
 */
#include "jigsaw/data/jigsaw_template.h"

QString templateTypeText(TemplateType type) {
  switch (type) {
    case TemplateType::grid: return QStringLiteral("TemplateType.grid");
    case TemplateType::svg: return QStringLiteral("TemplateType.svg");
    case TemplateType::psd: return QStringLiteral("TemplateType.psd");
  }
  return {};
}
