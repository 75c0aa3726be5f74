// One entry of the cloud's SVG template list and the reading of the list's envelope.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

struct APP_EXPORT SvgTemplate {
  qint64 id = 0;
  QString title;
  QString url;
  int photoCount = 0;
  int orderNum = 0;

  // A missing or ill-typed member takes its default; nothing fails.
  static SvgTemplate fromJson(const QJsonObject& object);
  QJsonObject toJson() const;
  // "svg_<id>", the title, the count and a layout with only the address.
  JigsawTemplate toJigsawTemplate() const;
  bool operator==(const SvgTemplate&) const = default;
};

using SvgTemplateGroups = QMap<int, QList<SvgTemplate>>;

// The envelope's data, sorted by count, order and id, grouped by count. No data lists nothing; a code that
// is not text, data that is not an array or an entry that is not an object throws JsonRecordError.
APP_EXPORT SvgTemplateGroups svgTemplateGroupsFromEnvelope(const QJsonObject& envelope);
