// What the tool tells the user about chosen photos it could not take in.
#pragma once

#include <QString>

#include "app_export.h"

// "N 张照片无法读取"
APP_EXPORT QString ogpUnreadablePhotosMessage(int count);
// "所选文件夹中没有可导入的照片"
APP_EXPORT QString ogpNoImportablePhotosMessage();
