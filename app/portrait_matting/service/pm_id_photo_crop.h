// The ID-photo crop of a photo: which specification it uses, the largest centred rectangle of that
// specification's aspect ratio, and the crop values the engine receives.
#pragma once

#include <QRectF>
#include <bridge/records/matting.h>

#include <optional>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/service/id_photo_specs_config.h"

// The photo's specification when it is selectable, else the first selectable one; none without a
// configuration or a selectable specification. The stored id is left as it is.
APP_EXPORT std::optional<IdPhotoSpec> pmResolvedIdPhotoSpec(const PmImage& image,
                                                            const std::optional<IdPhotoSpecsConfig>& config);
// Replaces an id that names no selectable specification by the configuration's default; nothing without a
// configuration.
APP_EXPORT void pmEnsureIdPhotoSpecId(PmImage& image, const std::optional<IdPhotoSpecsConfig>& config);
// The largest rectangle of ratio specWidth ÷ specHeight centred in the image, unrounded; the whole image when
// any size is 0 or less.
APP_EXPORT QRectF computeIdPhotoCenterCropRect(double imageWidth, double imageHeight, double specWidth,
                                               double specHeight);
// None unless the crop is on and a specification with a pixel size resolves.
APP_EXPORT std::optional<QRectF> pmIdPhotoCropRectFor(const PmImage& image,
                                                      const std::optional<IdPhotoSpecsConfig>& config,
                                                      double imageWidth, double imageHeight);
APP_EXPORT bridge::CropRect pmIdPhotoExportCropParams(const PmImage& image,
                                                      const std::optional<IdPhotoSpecsConfig>& config,
                                                      double imageWidth, double imageHeight);
