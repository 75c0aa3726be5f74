/*
 * Converts inpaint projects and photos between database rows, variant maps and structs. The
 * columns a project shares with other tools go through tool_project_record, and only the brush
 * ratio is handled here. Both kinds of input end in the RecordRow overloads, so a map and a query
 * row follow the same rules.
 */
#include "inpaint/data/ip_project.h"

#include "data/tool_project_record.h"

IpProject IpProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("IpProject"));
  IpProject project;
  tool_project_record::readShared(reader, project);
  project.brushRatio = reader.optionalReal(QStringLiteral("brush_ratio")).value_or(kDefaultBrushRatio);
  return project;
}

IpProject IpProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap IpProject::toMap() const {
  QVariantMap columns = tool_project_record::sharedColumns(*this);
  columns.insert(QStringLiteral("brush_ratio"), brushRatio);
  return columns;
}

IpProject IpProject::copyWith(const IpProjectChanges& changes) const {
  IpProject copy = tool_project_record::copyShared(*this, changes);
  // Only an unset change keeps the old ratio; a change holding 0 is a value and replaces it.
  copy.brushRatio = changes.brushRatio.value_or(brushRatio);
  return copy;
}

IpImage IpImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("IpImage"));
  return {.id = reader.requiredInt(QStringLiteral("id")),
          .projectId = reader.requiredInt(QStringLiteral("project_id")),
          .path = reader.requiredText(QStringLiteral("path"))};
}

IpImage IpImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
