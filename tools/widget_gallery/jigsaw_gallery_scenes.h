// Gallery scenes of the jigsaw: the grid preview with photos, a selected cell, shadows and an empty cell;
// the template selector.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

std::unique_ptr<QWidget> jigsawGridPreviewScene(const std::function<QImage(QSize)>& samplePhoto);
// The SVG preview: a template of three slots, two filled, one with the selection.
std::unique_ptr<QWidget> jigsawSvgPreviewScene(const std::function<QImage(QSize)>& samplePhoto);
// The template selector on the dark panel with "T型" selected.
std::unique_ptr<QWidget> jigsawTemplateSelectorScene();
// The vertical long image preview of four photos, the second selected.
std::unique_ptr<QWidget> jigsawLongPreviewScene(const std::function<QImage(QSize)>& samplePhoto);
// The PSD template preview: three masked slots, two filled, the first selected.
std::unique_ptr<QWidget> jigsawPsdPreviewScene(const std::function<QImage(QSize)>& samplePhoto);
// The size dialog of a 2400 × 1200 grid jigsaw.
std::unique_ptr<QWidget> jigsawSizeDialogScene();
// The PSD template panel with two imported templates, the second selected.
std::unique_ptr<QWidget> jigsawPsdPanelScene(const std::function<QImage(QSize)>& samplePhoto);
