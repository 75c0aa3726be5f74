// The RAW files of a folder and the flat output names of their previews.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"

// The camera RAW files in the folder and its subfolders, links not followed and hidden or system entries left
// out, in plain text order; empty when the folder does not exist.
APP_EXPORT QCoro::Task<QStringList> ptCollectRawPaths(QString folder);
// One name per path, in order: the base name + ".jpg", or base + "_" + k + ".jpg" (k = 2, 3, …) when an
// earlier path of the list already took it.
APP_EXPORT QStringList ptFlatJpgFileNames(const QStringList& rawPaths);
