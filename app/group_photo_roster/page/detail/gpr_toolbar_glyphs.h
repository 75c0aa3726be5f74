// The single-photo toolbar's search and clear glyphs, drawn as strokes so that they show on any system
// (the symbol characters need an emoji font that many systems lack).
#pragma once

#include <QIcon>

namespace gpr_toolbar_glyphs {
QIcon magnifier();
QIcon wasteBin();
}  // namespace gpr_toolbar_glyphs
