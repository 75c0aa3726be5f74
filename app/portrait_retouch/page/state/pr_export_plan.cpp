/*
 * Picks the photo indices of an export and gives each photo a free output path. The namer compares
 * paths by sameFileKey, so two spellings of one file count as the same. It remembers the paths it
 * gave, so one namer must serve the whole export.
 */
#include "portrait_retouch/page/state/pr_export_plan.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "utils/drop_import_paths.h"
#include "utils/resolved_path.h"

std::vector<int> prIndicesForExportScope(PrExportScope scope, const PrExportScopeInputs& inputs) {
  const int count = static_cast<int>(inputs.photos.size());
  std::vector<int> indices;
  if (scope == PrExportScope::selected) {
    // The set sorts and drops duplicates: with 3 photos, current 1 and selection {0, 5}, the
    // result is 0, 1.
    std::set<int> chosen = inputs.selectedIndices;
    if (count > 0) chosen.insert(inputs.currentIndex);
    std::ranges::copy_if(chosen, std::back_inserter(indices), [count](int i) { return i >= 0 && i < count; });
    return indices;
  }
  for (int i = 0; i < count; ++i) {
    const bool edited = inputs.editedImageIds.contains(inputs.photos[static_cast<std::size_t>(i)].id);
    // For the edited scope both sides are true on an edited photo; for the remaining scope both
    // are false on an unedited one.
    const bool wanted = scope == PrExportScope::all || (scope == PrExportScope::edited) == edited;
    if (wanted) indices.push_back(i);
  }
  return indices;
}

int prSelectedExportCount(int currentIndex, const std::set<int>& selectedIndices) {
  std::set<int> chosen = selectedIndices;
  chosen.insert(currentIndex);
  return static_cast<int>(chosen.size());
}

QString prExportFileName(const QString& photoPath) {
  const QString name = QFileInfo(photoPath).fileName();
  if (!isCameraRawPath(photoPath)) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  return name.left(dot) + QStringLiteral(".jpg");
}

PrExportPathNamer::PrExportPathNamer(const QString& folder, const std::vector<PrImage>& projectPhotos)
    : _folder(QDir::cleanPath(folder)) {
  for (const PrImage& photo : projectPhotos) _protected.insert(sameFileKey(photo.path));
}

bool PrExportPathNamer::_isTaken(const QString& path) const {
  const QString canonical = sameFileKey(path);
  return _protected.contains(canonical) || _written.contains(canonical);
}

QString PrExportPathNamer::take(const QString& photoPath) {
  const QString name = prExportFileName(photoPath);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot starts no extension: .photo is followed by .photo_2.
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  QString path = _folder + u'/' + name;
  // When a.CR2 and a.jpg from outside the folder both ask for a.jpg, the second gets a_2.jpg.
  for (int n = 2; _isTaken(path); ++n) path = _folder + u'/' + stem + u'_' + QString::number(n) + extension;
  _written.insert(sameFileKey(path));
  return path;
}
