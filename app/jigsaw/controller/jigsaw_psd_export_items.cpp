/*
 * Turns the jigsaw's on-screen state into the per-slot photo items for a PSD export. Slot i is
 * paired with photo i, and each pan is limited to what the photo can move within its slot, then
 * converted from preview to output pixels.
 */
#include "jigsaw/controller/jigsaw_psd_export_items.h"

#include <algorithm>

namespace {

constexpr double kLargestPhotoSide = 1'000'000'000;

// The pan in output pixels: cut to the preview's cover overflow, then scaled from preview to output.
QPointF outputOffset(const JigsawToolState& state, int index, const QRectF& slot, double scale, double canvasWidth,
                     double canvasHeight, int outputWidth, int outputHeight) {
  // An index past the list's end gives no size, as does a size not read yet; the slot's own size
  // then stands in. The lower bound of 1 keeps the divisions for k defined.
  const std::optional<QSize> size = state.imageSizes.value(index);
  const double iw = std::clamp(size ? double(size->width()) : double(int(slot.width())), 1.0, kLargestPhotoSide);
  const double ih = std::clamp(size ? double(size->height()) : double(int(slot.height())), 1.0, kLargestPhotoSide);
  const double pw = scale * slot.width();
  const double ph = scale * slot.height();
  // The larger ratio makes the photo cover the slot. A 3000×2000 photo in a 100×100 slot at scale
  // 0.5 gives k = 0.025, a 75×50 photo over 50×50, so mx = 12.5 and my = 0.
  const double k = std::max(pw / iw, ph / ih);
  const double mx = std::max(iw * k - pw, 0.0) / 2;
  const double my = std::max(ih * k - ph, 0.0) / 2;
  const QPointF pan = state.imageCellOffsets[index];
  const double dx = std::clamp(pan.x(), -mx, mx);
  const double dy = std::clamp(pan.y(), -my, my);
  // Output slot width over preview slot width. With the 100 wide slot at scale 0.5, a canvas of
  // 1000 and an output of 2000, it is 200 / 50 = 4, so a pan of 12.5 becomes 50.
  const double fx = pw > 0 ? slot.width() * outputWidth / canvasWidth / pw : 1;
  const double fy = ph > 0 ? slot.height() * outputHeight / canvasHeight / ph : 1;
  return {dx * fx, dy * fy};
}

}  // namespace

std::vector<bridge::PsdJigsawPhotoItem> jigsawPsdExportItems(const JigsawToolState& state, const PsdLayout& layout,
                                                             int outputWidth, int outputHeight) {
  const double canvasWidth = std::max(layout.canvasWidth, 1);
  const double canvasHeight = std::max(layout.canvasHeight, 1);
  // state.scale is a percentage; zero or less counts as 100%.
  const double scale = state.scale > 0 ? state.scale / 100 : 1;
  const qsizetype count = std::min(layout.slots.size(), state.photos.size());
  std::vector<bridge::PsdJigsawPhotoItem> items;
  for (int i = 0; i < count; ++i) {
    QPointF offset;
    // The offsets can be fewer than the photos; a photo without one is exported with no pan.
    if (i < state.imageCellOffsets.size())
      offset = outputOffset(state, i, layout.slots[i].rect, scale, canvasWidth, canvasHeight, outputWidth, outputHeight);
    const ImageTransform flips = state.imageTransforms.value(i);
    items.push_back(bridge::PsdJigsawPhotoItem{state.photos[i].toStdString(), flips.flipHorizontal, flips.flipVertical,
                                               float(offset.x()), float(offset.y())});
  }
  return items;
}
