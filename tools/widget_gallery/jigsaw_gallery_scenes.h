// Gallery scenes of the jigsaw: the dialog in its kinds, the long-image progress, the previews, the template
// selector, the size dialog and the PSD panel.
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
// The jigsaw dialog without photos.
std::unique_ptr<QWidget> jigsawDialogEmptyScene(const std::function<QImage(QSize)>& samplePhoto);
// The dialog with four photos as a vertical long image, the second selected.
std::unique_ptr<QWidget> jigsawDialogLongScene(const std::function<QImage(QSize)>& samplePhoto);
// The dialog with a four-cell grid on blue, in hand mode.
std::unique_ptr<QWidget> jigsawDialogTemplateScene(const std::function<QImage(QSize)>& samplePhoto);
// The dialog in PSD mode before any template was imported, with the layer-name hint.
std::unique_ptr<QWidget> jigsawDialogPsdScene(const std::function<QImage(QSize)>& samplePhoto);
// The long-image progress dialog half-way through merging.
std::unique_ptr<QWidget> jigsawLongProgressScene();
