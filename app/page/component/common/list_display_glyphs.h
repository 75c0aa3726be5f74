// The small glyphs of a photo grid's display options: the two layouts, the two thumbnail fits and the
// photo-information row.
#pragma once

#include "page/component/common/pick_list_flyout_parts.h"

namespace list_display_glyphs {
SegmentGlyph masonry();
SegmentGlyph squareGrid();
SegmentGlyph wholePhoto();
SegmentGlyph fillCell();
SegmentGlyph photoInfo();
}  // namespace list_display_glyphs
