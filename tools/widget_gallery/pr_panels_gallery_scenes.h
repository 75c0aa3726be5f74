// Gallery scenes of the portrait retouch panels: the colour panel with a histogram and every section open,
// and the crop panel beside the crop overlay over a photo.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> prColorPanelScene();
// Opens every closed section of the shown colour panel, as a user's clicks on the headers do.
QWidget* prColorPanelAllOpen(QWidget& shown);
// The pointer over the panel and the column dragged down by its scroll bar.
QWidget* prColorPanelPointedAndScrolled(QWidget& shown);
// The crop panel at 10 degrees beside the overlay over a drawn photo, the pointer outside the rectangle.
std::unique_ptr<QWidget> prCropScene();
// The curve section alone: the parametric channel with the lights zone hovered, or the RGB channel with a
// point curve.
std::unique_ptr<QWidget> prCurveEditorScene();
QWidget* prCurveParametricHovered(QWidget& shown);
QWidget* prCurveRgbChannel(QWidget& shown);
// The grading section alone: the three small wheels, or the single shadows wheel.
std::unique_ptr<QWidget> prColorGradingScene();
QWidget* prGradingSingleWheel(QWidget& shown);
// The portrait panel with the face tab `tab` (0..4) chosen.
std::unique_ptr<QWidget> prPortraitPanelScene();
QWidget* prPortraitFaceTab(QWidget& shown, int tab);
