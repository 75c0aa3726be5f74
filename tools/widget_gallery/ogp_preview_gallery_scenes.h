// Gallery scenes of the best-group photo preview: a generated group photo with marked, replaced and plain
// faces carrying a clone, an eraser and a blur stroke, in the defect highlight and under the clone stamp.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> ogpPreviewHighlightScene();
// The clone stamp chosen, no source set yet: the Space hint above, the source hint below.
std::unique_ptr<QWidget> ogpPreviewCloneStampScene();
