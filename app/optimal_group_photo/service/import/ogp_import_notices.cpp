/*
 * Builds the two texts, one with the photo count filled in.
 */
#include "optimal_group_photo/service/import/ogp_import_notices.h"

QString ogpUnreadablePhotosMessage(int count) { return QStringLiteral("%1 张照片无法读取").arg(count); }

QString ogpNoImportablePhotosMessage() { return QStringLiteral("所选文件夹中没有可导入的照片"); }
