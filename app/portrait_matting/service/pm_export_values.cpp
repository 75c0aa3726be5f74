/*
 * Prepares what an export needs before the engine is called. pmExportValuesFor gathers the engine
 * values of one photo, taking crop and print resolution from the same resolved specification.
 * pmLayoutExportableItems picks the photos that can go on a print sheet. pmMattingOutputFileName
 * derives a name from the photo and its background, and PmRunFileNames makes such names unique
 * within a run; it remembers each name it gives, so one object must serve the whole run.
 */
#include "portrait_matting/service/pm_export_values.h"

#include <QDir>
#include <QFileInfo>

#include "portrait_matting/data/pm_subject_layout.h"
#include "portrait_matting/service/pm_id_photo_crop.h"
#include "utils/resolved_path.h"

PmExportValues pmExportValuesFor(const PmImage& photo, const std::optional<IdPhotoSpecsConfig>& specs,
                                 QSizeF imageSize, std::optional<QSizeF> previewSize) {
  PmExportValues values;
  const PortraitMattingBackgroundPreset& preset = pmBackgroundPresetAt(photo.backgroundIndex);
  if (!preset.transparent && preset.color) values.background = pmBackgroundApiParams(preset);
  values.crop = pmIdPhotoExportCropParams(photo, specs, imageSize.width(), imageSize.height());
  const QSizeF preview = previewSize.value_or(imageSize);
  values.placement = pmSubjectPlacement(PortraitMattingSubjectLayout::of(photo), imageSize.width(),
                                        imageSize.height(), preview.width(), preview.height());
  values.edgeAdjust = photo.edgeAdjust;
  // The resolution is looked up the way the crop is, so when the stored id falls back to the first
  // selectable specification, both values follow that one.
  if (photo.idPhotoCropEnabled) {
    if (const std::optional<IdPhotoSpec> spec = pmResolvedIdPhotoSpec(photo, specs); spec && spec->dpi) {
      values.dpi = std::uint32_t(*spec->dpi);
    }
  }
  return values;
}

std::vector<IdPhotoLayoutPreviewItem> pmLayoutExportableItems(const PmExportSources& sources) {
  std::vector<IdPhotoLayoutPreviewItem> items;
  for (const PmImage& photo : sources.photos) {
    if (!photo.idPhotoCropEnabled) continue;
    const std::optional<IdPhotoSpec> spec = pmResolvedIdPhotoSpec(photo, sources.specs);
    // value_or(0) lets one test cover a missing size and a size of 0 or less.
    if (!spec || spec->widthPx.value_or(0) <= 0 || spec->heightPx.value_or(0) <= 0) continue;
    items.push_back({.imageId = photo.id, .path = photo.path, .spec = *spec});
  }
  return items;
}

QString pmMattingOutputFileName(const QString& photoPath, const PortraitMattingBackgroundPreset& preset) {
  const QFileInfo info(photoPath);
  const QString name = info.fileName();
  const QString extension = info.suffix().toLower();
  if (preset.transparent || !preset.color) {
    // completeBaseName cuts only the last extension: "a.b.jpg" becomes "a.b.png".
    return extension == QStringLiteral("png") ? name : info.completeBaseName() + QStringLiteral(".png");
  }
  if (extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg")) return name;
  return info.completeBaseName() + QStringLiteral(".jpg");
}

// The source paths are stored as sameFileKey values because isTaken looks up the full output path
// by the same kind of key.
PmRunFileNames::PmRunFileNames(QString folder, const QStringList& sourcePaths) : _folder(std::move(folder)) {
  for (const QString& path : sourcePaths) _sources.insert(sameFileKey(path));
}

bool PmRunFileNames::isTaken(const QString& name) const {
  return _used.contains(name) || _sources.contains(sameFileKey(QDir(_folder).filePath(name)));
}

// If "a.jpg" is taken, photo 7 gets "7_a.jpg", then "7_a_2.jpg", then "7_a_3.jpg". Each try is
// built from the same stem, so the numbers do not pile up.
QString PmRunFileNames::claim(const QString& name, std::int64_t photoId) {
  QString given = name;
  if (isTaken(given)) {
    given = QString::number(photoId) + u'_' + name;
    const qsizetype dot = given.lastIndexOf(u'.');
    const QString stem = dot > 0 ? given.left(dot) : given;
    const QString extension = dot > 0 ? given.mid(dot) : QString();
    for (int n = 2; isTaken(given); ++n) given = stem + u'_' + QString::number(n) + extension;
  }
  // Recording the final name, not the requested one, is what keeps later claims from getting it
  // again.
  _used.insert(given);
  return given;
}
