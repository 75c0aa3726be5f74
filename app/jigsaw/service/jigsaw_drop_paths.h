// Which dropped files become jigsaw photos: a dropped folder gives its direct files (not those of its
// subfolders), every other item itself; hidden and system paths are skipped and only JPEG and PNG names kept.
#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

#include "app_export.h"
#include "utils/drop_import_paths.h"

// The kept paths in drop order, a folder's in name order; an error when a dropped folder cannot be listed
// (the whole drop is then abandoned).
APP_EXPORT std::expected<QStringList, QString> jigsawDroppedPhotoPaths(const std::vector<DropItem>& items);
