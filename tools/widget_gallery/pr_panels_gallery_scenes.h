// Gallery scenes of the portrait retouch panels: the colour panel with a histogram and every section open.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> prColorPanelScene();
// Opens every closed section of the shown colour panel, as a user's clicks on the headers do.
QWidget* prColorPanelAllOpen(QWidget& shown);
