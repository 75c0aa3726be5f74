// Gallery scenes of the smart pick screens, over sample photos in a sample database.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

// The photo grid of eight photos after a pick: issue chips and red frames on the marked ones, the
// information bar on, and one photo whose file has gone; square cells or the masonry.
std::unique_ptr<QWidget> spPhotoGridScene(const std::function<QImage(QSize)>& samplePhoto, bool masonry);
// The project page over the same photos after a pick: the title bar's name, filter, slider, display and
// settings buttons, the completed session's actions, and the grid.
std::unique_ptr<QWidget> spProjectPageScene(const std::function<QImage(QSize)>& samplePhoto);
// Opens the page scene's display-options flyout; what it shows (the window the flyout lies in).
QWidget* spOpenDisplayFlyout(QWidget& shown);
// Opens the page scene's detection-settings dialog; the scene with the dialog over it.
QWidget* spOpenDetectionSettings(QWidget& shown);
// The create dialog with the detection settings under the name.
std::unique_ptr<QWidget> spCreateProjectDialogScene();
// Opens the page scene's export dialog; the scene with the dialog over it.
QWidget* spOpenExportDialog(QWidget& shown);
