// The words of the detail page's questions and title bar.
#pragma once

#include <QString>

#include "app_export.h"

inline constexpr const char* kOgpExportResultFolderName = "最佳合照结果";

// "确定要删除 该照片 吗？…" for one photo, "确定要删除 3 张照片 吗？…" for several.
APP_EXPORT QString ogpDeletePhotosQuestion(int photoCount);
// The face-delete warning, opened by the donor sentence when other photos use the face as their target face.
APP_EXPORT QString ogpDeleteFaceQuestion(int donorUsesOnOtherPhotos);
// "已编辑 2/5" beside the title bar's buttons; empty while no photo is edited.
APP_EXPORT QString ogpEditedCountText(int editedCount, int photoCount);
