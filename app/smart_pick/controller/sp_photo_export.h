// Copying chosen photos into a new folder named after the project inside a destination: free names for
// the folder and for photos of the same base name, companions of the same stem from a second folder (the
// JPEG of a RAW photo, the RAW of another), one photo after another under a cancellable overlay, and the
// closing message with the companion counts. Nothing of the project changes.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"
#include "utils/view_util.h"

// Path separators and characters that folders refuse become "_"; trimmed; empty, "." and ".." become
// "export"; at most 80 UTF-16 units.
APP_EXPORT QString spSanitizeExportFolderName(const QString& name);
// A new folder "<sanitised name>_AI挑图导出" (or with "_1" … "_9999") inside the destination; none when
// every name is taken or fails.
APP_EXPORT std::optional<QString> spAllocateExportSubdir(const QString& destination, const QString& projectName);
// `name` in the folder, or "stem_k.ext" with the first free k from 1 to 9999.
APP_EXPORT QString spFreeExportTarget(const QString& folder, const QString& name);
// Copies the first of companionFolder/stem.ext that exists, each extension as listed and then upper-cased,
// into the export folder under the name tested (replacing one there). Throws AppFileSystemException when a
// copy fails.
APP_EXPORT bool spCopySameStemFile(const QString& companionFolder, const QStringList& extensions,
                                   const QString& exportFolder, const QString& stem);
APP_EXPORT QString spExportDoneText(const QString& exportFolder, int jpgCount, int rawCount);

struct SpExportRequest {
  QString projectName;
  QString destination;
  bool companions = false;
  std::vector<SpImage> photos;
  std::optional<QString> companionFolder;
};

// Where the run's messages go; none shown once `mounted` says false.
struct SpExportView {
  std::function<bool()> mounted;
  std::function<void(const InfoBarOptions&)> showInfoBar;
};

APP_EXPORT QCoro::Task<> spExportPhotos(SpExportRequest request, SpExportView view);
