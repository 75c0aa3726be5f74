// Which files of a model folder are still to download, judged by the sizes the model metadata records.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

// The files of one model folder still to download (URL -> downloaded path): an installed copy counts
// unless a recorded positive size differs from its length; a downloaded copy counts only when a recorded
// positive size equals its length.
APP_EXPORT QCoro::Task<MissingModelFiles> checkModelFiles(QStringList urls, QString folderName);
