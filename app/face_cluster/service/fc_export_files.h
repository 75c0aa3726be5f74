// Puts exported files into place: the content goes to a hidden staging file beside the target and is
// renamed over it once complete, so a failed or interrupted write never leaves a partial file under the
// target's name. Sources are only read. Writes go through AppFileSystem::current().
#pragma once

#include <QByteArray>
#include <QString>

#include "app_export.h"
#include "utils/app_file_system.h"

APP_EXPORT AppFsResult<void> fcPlaceExportBytes(const QString& target, const QByteArray& bytes);
APP_EXPORT AppFsResult<void> fcPlaceExportCopy(const QString& source, const QString& target);
