// Gallery scenes of the best-group detail page's retouch tools: the tool strip with the brush button, the
// brush picker, the eraser's protection layer with two regions, and the AI repaint panel unconfigured and
// configured.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> ogpToolStripScene();
std::unique_ptr<QWidget> ogpBrushPickerScene();
std::unique_ptr<QWidget> ogpEraserProtectionScene();
std::unique_ptr<QWidget> ogpAiInpaintPanelScene(bool configured);
