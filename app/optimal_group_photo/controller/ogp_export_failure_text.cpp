/*
 * Builds one sentence from the photo's name, the reason and the two counts.
 */
#include "optimal_group_photo/controller/ogp_export_failure_text.h"

QString ogpExportStoppedText(const QString& photoName, const QString& reason, int written, int total) {
  return QStringLiteral("照片「%1」未能导出（%2）。已导出 %3 张，共 %4 张").arg(photoName, reason).arg(written).arg(total);
}
