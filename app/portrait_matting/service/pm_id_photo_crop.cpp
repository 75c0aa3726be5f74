/*
 * Leads from a photo's stored specification id to the crop the engine receives.
 * pmResolvedIdPhotoSpec settles the specification, pmIdPhotoCropRectFor turns it into a centred
 * rectangle in image pixels, and pmIdPhotoExportCropParams narrows that to the engine's floats.
 * Only pmEnsureIdPhotoSpecId writes to the photo; the others read it.
 */
#include "portrait_matting/service/pm_id_photo_crop.h"

namespace {

// The extra test is needed because specById also finds specifications that cannot be selected.
bool isSelectableId(const IdPhotoSpecsConfig& config, const QString& id) {
  const std::optional<IdPhotoSpec> spec = config.specById(id);
  return spec && spec->selectable();
}

}  // namespace

std::optional<IdPhotoSpec> pmResolvedIdPhotoSpec(const PmImage& image,
                                                 const std::optional<IdPhotoSpecsConfig>& config) {
  if (!config) return std::nullopt;
  // Without any selectable specification the default id is "", which specById answers with none,
  // so the code runs on to the empty-list check below.
  const QString wanted = image.idPhotoSpecId.isEmpty() ? config->defaultSpecId() : image.idPhotoSpecId;
  if (isSelectableId(*config, wanted)) return config->specById(wanted);
  const QList<IdPhotoSpec> selectable = config->selectableSpecs();
  if (selectable.isEmpty()) return std::nullopt;
  return selectable.front();
}

void pmEnsureIdPhotoSpecId(PmImage& image, const std::optional<IdPhotoSpecsConfig>& config) {
  if (!config) return;
  if (!image.idPhotoSpecId.isEmpty() && isSelectableId(*config, image.idPhotoSpecId)) return;
  // This stores "" when the configuration has no selectable specification.
  image.idPhotoSpecId = config->defaultSpecId();
}

QRectF computeIdPhotoCenterCropRect(double imageWidth, double imageHeight, double specWidth, double specHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || specWidth <= 0 || specHeight <= 0) {
    return {0, 0, imageWidth, imageHeight};
  }
  const double ratio = specWidth / specHeight;
  // The side that limits the crop keeps its full length. For a 300 × 400 specification the ratio
  // is 0.75: an image of 4000 × 3000 is wider (1.33), giving 2250 × 3000 at x 875, y 0; one of
  // 3000 × 5000 is not (0.6), giving 3000 × 4000 at x 0, y 500.
  const bool wider = imageWidth / imageHeight > ratio;
  const double width = wider ? ratio * imageHeight : imageWidth;
  const double height = wider ? imageHeight : imageWidth / ratio;
  return {(imageWidth - width) * 0.5, (imageHeight - height) * 0.5, width, height};
}

std::optional<QRectF> pmIdPhotoCropRectFor(const PmImage& image, const std::optional<IdPhotoSpecsConfig>& config,
                                           double imageWidth, double imageHeight) {
  if (!image.idPhotoCropEnabled) return std::nullopt;
  const std::optional<IdPhotoSpec> spec = pmResolvedIdPhotoSpec(image, config);
  if (!spec || spec->widthPx.value_or(0) <= 0 || spec->heightPx.value_or(0) <= 0) return std::nullopt;
  return computeIdPhotoCenterCropRect(imageWidth, imageHeight, double(*spec->widthPx), double(*spec->heightPx));
}

bridge::CropRect pmIdPhotoExportCropParams(const PmImage& image, const std::optional<IdPhotoSpecsConfig>& config,
                                           double imageWidth, double imageHeight) {
  bridge::CropRect crop;
  const std::optional<QRectF> rect = pmIdPhotoCropRectFor(image, config, imageWidth, imageHeight);
  // Without a rectangle the engine gets a default-constructed CropRect.
  if (!rect) return crop;
  crop.x = static_cast<float>(rect->left());
  crop.y = static_cast<float>(rect->top());
  crop.w = static_cast<float>(rect->width());
  crop.h = static_cast<float>(rect->height());
  return crop;
}
