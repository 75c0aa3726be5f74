// The bodies of the cover-thumbnail and box-selection bridge functions, gathered for the dispatch table:
//   generateCenterCropThumbnail → generate_center_crop_thumbnail
//   cropImageRegionToJpeg       → crop_image_region_to_jpeg
#pragma once

#include "common/image_utils/center_crop_thumbnail.h"
#include "common/image_utils/region_crop_jpeg.h"
