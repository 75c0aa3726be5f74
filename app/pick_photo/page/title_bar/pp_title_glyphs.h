// The pick title bar's own glyphs, drawn as lines: share, play, display options, filter and the close cross.
#pragma once

#include <QColor>
#include <QPixmap>

namespace pp_title_glyphs {
enum class PpTitleGlyph { Share, Play, Display, Filter, Close };
// The glyph in `colour`, `size` logical pixels square at the device pixel ratio.
QPixmap render(PpTitleGlyph glyph, const QColor& colour, int size, qreal ratio);
}  // namespace pp_title_glyphs
