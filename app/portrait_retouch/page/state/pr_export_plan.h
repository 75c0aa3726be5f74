// Which photos an export takes and where each one is written. An output path never names a photo of the
// project nor a file already written by the same export: such a name gets "_2", "_3", ... before its
// extension. Files left by earlier exports are replaced.
#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"
#include "service/pr_export_scope.h"

struct PrExportScopeInputs {
  const std::vector<PrImage>& photos;
  int currentIndex = 0;
  const std::set<int>& selectedIndices;
  const std::set<std::int64_t>& editedImageIds;
};

// Photo indices in ascending order: every photo, the current one with the multi-selection, the edited or
// the unedited ones.
APP_EXPORT std::vector<int> prIndicesForExportScope(PrExportScope scope, const PrExportScopeInputs& inputs);
// The size of {current} ∪ selection, as the export dialogs show it.
APP_EXPORT int prSelectedExportCount(int currentIndex, const std::set<int>& selectedIndices);

// The written file's name: a camera RAW photo's last extension becomes ".jpg"; other names stay as they are.
APP_EXPORT QString prExportFileName(const QString& photoPath);

class APP_EXPORT PrExportPathNamer {
 public:
  // `folder` exists; the project's photos are the names never written over.
  PrExportPathNamer(const QString& folder, const std::vector<PrImage>& projectPhotos);

  // The output path of the photo, taken for the rest of the export.
  QString take(const QString& photoPath);

 private:
  bool _isTaken(const QString& path) const;

  QString _folder;
  QSet<QString> _protected;  // the project's photos by sameFileKey: links and ".." resolved
  QSet<QString> _written;
};

// One export as the dialogs start it.
struct PrExportJob {
  QString outputFolder;
  PrExportScope scope = PrExportScope::all;
  int quality = 98;
  int size = 0;  // the longer side's limit; 0 keeps the full size
  std::function<bool()> isCancelled;
};
