// What the full-size exports of a photo send to the engine: its background, crop, subject placement and edge
// value for a given image size; the names of the written files; and the names handed out within one run.
#pragma once

#include <QSet>
#include <QSizeF>
#include <QString>
#include <bridge/records/matting.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/data/id_photo_layout.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/service/id_photo_specs_config.h"

// What an export reads of the page: its photos in project order, the specifications and the preview sizes.
struct PmExportSources {
  std::vector<PmImage> photos;
  std::optional<IdPhotoSpecsConfig> specs;
  std::map<std::int64_t, QSizeF> previewSizes;  // logical preview size by photo id
};

struct PmExportValues {
  bridge::MattingBackground background;
  bridge::CropRect crop;
  bridge::SubjectPlacement placement;
  double edgeAdjust = 0;
  std::optional<std::uint32_t> dpi;  // the ID photo's print resolution; none without crop or a stated one
};

// The values for an image of `imageSize` pixels. The subject offset is scaled from the photo's preview size
// (logical pixels; none: the image size stands in). A transparent or colourless preset sends no background.
// A photo cropped to a specification that states its print resolution is written at that resolution.
APP_EXPORT PmExportValues pmExportValuesFor(const PmImage& photo, const std::optional<IdPhotoSpecsConfig>& specs,
                                            QSizeF imageSize, std::optional<QSizeF> previewSize);

// The photos with the crop on and a specification of positive pixel size, in project order.
APP_EXPORT std::vector<IdPhotoLayoutPreviewItem> pmLayoutExportableItems(const PmExportSources& sources);

// The matted photo's file name: PNG for a transparent or colourless preset, else JPEG; a name that already has
// such an extension (in any letter case) is kept as it is.
APP_EXPORT QString pmMattingOutputFileName(const QString& photoPath, const PortraitMattingBackgroundPreset& preset);

// The output names of one run in one folder. A name already given out, or one that would land on a source
// photo of the project, becomes the photo's id, "_" and the name; when that is taken too, "_2", "_3" … go
// before its extension until the name is free.
class APP_EXPORT PmRunFileNames {
 public:
  PmRunFileNames(QString folder, const QStringList& sourcePaths);

  // The name to write the photo under, recorded as used.
  QString claim(const QString& name, std::int64_t photoId);

 private:
  bool isTaken(const QString& name) const;

  QString _folder;
  QSet<QString> _sources;
  QSet<QString> _used;
};
