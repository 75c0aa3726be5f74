// The cloud's list of SVG jigsaw templates.
#pragma once

#include "jigsaw/data/svg_template.h"
#include "service/api/base_service.h"

class APP_EXPORT SvgTemplateService : public BaseService {
 public:
  using BaseService::BaseService;

  // The envelope of "/jigsaw/svg/template/list".
  QCoro::Task<QJsonObject> listEnvelope();
  // The list grouped by photo count (svgTemplateGroupsFromEnvelope).
  QCoro::Task<SvgTemplateGroups> list();
};
