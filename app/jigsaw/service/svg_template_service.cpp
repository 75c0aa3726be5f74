#include "jigsaw/service/svg_template_service.h"

QCoro::Task<QJsonObject> SvgTemplateService::listEnvelope() {
  co_return co_await getData(QStringLiteral("/jigsaw/svg/template/list"));
}

QCoro::Task<SvgTemplateGroups> SvgTemplateService::list() {
  const QJsonObject envelope = co_await listEnvelope();
  co_return svgTemplateGroupsFromEnvelope(envelope);
}
