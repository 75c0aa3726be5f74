// What the tool tells the user about chosen photos it could not take in.
#pragma once

#include <QString>
#include <bridge/records/face.h>

#include <vector>

#include "app_export.h"

// "N 张照片无法读取"
APP_EXPORT QString fcUnreadablePhotosMessage(int count);
// "所选文件夹中没有可导入的照片"
APP_EXPORT QString fcNoImportablePhotosMessage();
// The photos of a clustering result that the engine could not analyse.
APP_EXPORT int fcFailedPhotoCount(const std::vector<bridge::ImageFaceResult>& results);
