// Gallery scenes of the portrait matting tool: the background swatch grid with a preset chosen, and presets
// painted behind a drawn cut-out.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> pmBackgroundGridScene();
std::unique_ptr<QWidget> pmMattingBackgroundsScene();
