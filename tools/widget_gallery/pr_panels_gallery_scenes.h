// Gallery scenes of the portrait retouch panels: the colour panel with a histogram and every section open,
// and the crop panel beside the crop overlay over a photo.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> prColorPanelScene();
// Opens every closed section of the shown colour panel, as a user's clicks on the headers do.
QWidget* prColorPanelAllOpen(QWidget& shown);
// The crop panel at 10 degrees beside the overlay over a drawn photo, the pointer outside the rectangle.
std::unique_ptr<QWidget> prCropScene();
