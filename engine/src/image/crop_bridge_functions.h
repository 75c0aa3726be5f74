// The bodies of the cover-thumbnail and box-selection bridge functions, gathered for the dispatch table:
//   generateCenterCropThumbnail → generate_center_crop_thumbnail
//   cropImageRegionToJpeg       → crop_image_region_to_jpeg
#pragma once

#include "image/center_crop_thumbnail.h"
#include "image/jpeg/region_crop_jpeg.h"
