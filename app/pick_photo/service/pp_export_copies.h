// The copies of a selection export: each photo's file (its retouched file when asked for and present) under
// the photo's own name in the target folder, and on request the first RAW file of the same base name found
// in a RAW folder. Within one export a name already written gets "_2", "_3" … before its extension, so two
// photos of one name from different folders both arrive; a file is never copied onto itself. Files already
// in the folder from before are replaced. Plain file work: it may run on any thread.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app_export.h"

// The RAW extensions in lower case, in the order they are tried.
APP_EXPORT const QStringList& ppRawExtensions();

// The RAW file of the photo's base name (up to its last "."; the whole name without one) in the folder: for
// each extension in order the lower-case name, then the upper-case one. None when there is none.
APP_EXPORT std::optional<QString> ppFindRawFile(const QString& rawFolder, const QString& photoFileName);

// The target names of one export.
class APP_EXPORT PpExportNames {
 public:
  // The name itself when this export has not written it yet, else the first free of "<base>_2<.ext>",
  // "<base>_3<.ext>" …; the name returned counts as written.
  QString claim(const QString& name);

 private:
  QSet<QString> _written;
};

struct PpExportPhoto {
  QString path;                          // the photo's file
  QString fileName;                      // the name it is exported under
  std::optional<QString> retouchedPath;  // its retouched file, when it has one
};

struct PpExportRequest {
  QString targetFolder;
  bool useRetouched = false;
  std::optional<QString> rawFolder;  // none: no RAW files
};

struct PpExportCopyResult {
  int photos = 0;  // photos copied
  int raws = 0;    // RAW files copied
  std::optional<QString> error;  // the failure that ended the export; what was copied before it stays
};

// Copies the photos one after another. A missing source is skipped; a source that is the target file itself
// is skipped and not counted, its name staying taken.
APP_EXPORT PpExportCopyResult ppCopyExportFiles(const std::vector<PpExportPhoto>& photos, const PpExportRequest& request);

// The success text of an export: "已导出 <photos> 张照片", then "，<raws> 个 Raw 文件" when a RAW file was copied.
APP_EXPORT QString ppExportDoneMessage(const PpExportCopyResult& result);
