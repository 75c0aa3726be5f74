// What the photo-adding controller hands to an import: picked or dropped paths without hidden and system
// entries, normalised; a folder's photos and RAW files in walk order; and the message an outcome shows.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_types.h"

// Hidden and system entries dropped, the rest normalised, in their order.
APP_EXPORT QStringList ogpImportablePaths(const QStringList& paths);
// The plain files below the folder whose extension the tool takes, links not followed.
APP_EXPORT QCoro::Task<QStringList> ogpImportableFolderFiles(QString folder);

struct APP_EXPORT OgpImportOutcomeMessage {
  bool warning = false;  // else information
  QString text;
  bool operator==(const OgpImportOutcomeMessage&) const = default;
};
// Titled "提示"; none when the outcome has nothing to tell.
APP_EXPORT std::optional<OgpImportOutcomeMessage> ogpImportOutcomeMessage(const OgpImageImportOutcome& outcome);
