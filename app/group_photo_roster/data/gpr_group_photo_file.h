// The project's stored copy of its group photo: "group_photo" and the source's extension in lower case,
// in the project folder. The copy is written beside that name and renamed into place, so a copy cut
// short never leaves a truncated group photo and choosing the stored copy itself keeps it whole.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

APP_EXPORT QString gprStoredGroupPhotoPath(const QString& projectFolder, const QString& sourcePath);
// The stored path, or why the copy failed (the previous copy, if any, stays as it was).
APP_EXPORT std::expected<QString, QString> gprStoreGroupPhoto(const QString& sourcePath, const QString& projectFolder);
