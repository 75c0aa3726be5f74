// Gallery scenes of the best-group photo preview: a generated group photo with marked, replaced and plain
// faces in the defect highlight, carrying a clone, an eraser and a blur stroke.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> ogpPreviewHighlightScene();
