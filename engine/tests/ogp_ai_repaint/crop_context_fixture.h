// Crop contexts written out in the field order of the record, for the AI repaint tests.
#pragma once

#include <cstdint>

#include "bridge/records/group_photo_edit.h"

namespace engine::testing {

inline bridge::OgpAiInpaintCropContext crop_context_of(double cx, double cy, double cw, double ch, double sx,
                                                       double sy, double sw, double sh, double scale = 0,
                                                       uint32_t upload_width = 0, uint32_t upload_height = 0) {
  bridge::OgpAiInpaintCropContext c;
  c.crop_left = cx;
  c.crop_top = cy;
  c.crop_width = cw;
  c.crop_height = ch;
  c.selection_left = sx;
  c.selection_top = sy;
  c.selection_width = sw;
  c.selection_height = sh;
  c.upload_scale = scale;
  c.upload_patch_width = upload_width;
  c.upload_patch_height = upload_height;
  return c;
}

}  // namespace engine::testing
