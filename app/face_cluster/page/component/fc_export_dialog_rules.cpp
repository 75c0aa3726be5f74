/*
 * Both functions are stateless and report no error: a number that can't be read falls back to the
 * floor.
 */
#include "face_cluster/page/component/fc_export_dialog_rules.h"

#include <QDir>

#include <algorithm>

#include "face_cluster/data/fc_export_names.h"

std::int64_t fcMinGroupFacesFromText(const QString& text, std::int64_t maxFaceCount) {
  bool isNumber = false;
  const qlonglong typed = text.trimmed().toLongLong(&isNumber);
  const std::int64_t value = isNumber ? static_cast<std::int64_t>(typed) : kFcMinGroupFacesFloor;
  // The floor wins when the maximum lies below it.
  return std::max(kFcMinGroupFacesFloor, std::min(value, maxFaceCount));
}

QString fcExportRootFolder(const QString& selectedDir, const QString& projectName) {
  return QDir(selectedDir).filePath(fcSanitizeExportName(projectName) + QStringLiteral("_人脸分片"));
}
