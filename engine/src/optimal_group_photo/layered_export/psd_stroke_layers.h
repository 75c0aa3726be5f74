// The retouch strokes of a layered PSD as the app's stroke drawing made them over the document's composite: the
// layers checked against the canvas, added in their order, and flattened into the composite as the PSD stacks
// them, so the stored composite is the bake's picture.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "ogp_psd_write/writer.h"
#include "runtime/engine_error.h"

namespace engine {

// Each layer appended and laid over `composite` by source-over of its straight alpha. Error, before anything is
// added: "修图图层「{name}」超出画布或像素数不符" when a layer leaves the canvas or its pixels do not fill its rectangle.
std::expected<void, EngineError> add_psd_stroke_layers(std::vector<ogp_psd::PsdLayerInput>& layers,
                                                       Rgb8Image& composite,
                                                       std::span<const bridge::OgpPsdStrokeLayer> stroke_layers);

}  // namespace engine
