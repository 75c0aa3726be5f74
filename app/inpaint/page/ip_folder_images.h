// The photos the editor imports from a chosen folder: the JPEG and PNG files below it, in walk order.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The files below `folder` (hidden and system entries left out) whose lower-cased extension is ".jpg",
// ".jpeg" or ".png", each folder's files where the walk reaches them.
QCoro::Task<QStringList> ipFolderImagePaths(QString folder);
