// Gallery scenes of the portrait matting tool: the background swatch grid with a preset chosen, and presets
// painted behind a drawn cut-out.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> pmBackgroundGridScene();
std::unique_ptr<QWidget> pmMattingBackgroundsScene();
// The specification dialog on the "standard" tab with the first specification highlighted.
std::unique_ptr<QWidget> pmSpecDialogScene();
