// What the engine needs to compose a PSD jigsaw: per slot the photo, its flips and its pan converted from
// preview pixels (at the preview's zoom) to output pixels.
#pragma once

#include <vector>

#include "app_export.h"
#include "bridge/records/image_tools.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/data/jigsaw_tool_state.h"

// min(slots, photos) items, item i for slot i and photo i, for an output of outputWidth × outputHeight.
APP_EXPORT std::vector<bridge::PsdJigsawPhotoItem> jigsawPsdExportItems(const JigsawToolState& state,
                                                                        const PsdLayout& layout, int outputWidth,
                                                                        int outputHeight);
