#include "photo_tools/controller/pt_photo_files.h"

#include "utils/common_util.h"
#include "utils/import_path_filter.h"

bool ptIsAcceptedPhoto(const QString& path) {
  return !shouldSkipPathForUserFolderImport(path) && CommonUtil::isValidJpgFile(ptFileName(path));
}

QString ptFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

FilePickerTypeGroup ptJpgPngGroup() {
  return {QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}
