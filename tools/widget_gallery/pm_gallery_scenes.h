// Gallery scenes of the portrait matting tool: the background swatch grid with a preset chosen, presets
// painted behind a drawn cut-out, the print-sheet dialog with a rendered tile and the sync dialog.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> pmBackgroundGridScene();
std::unique_ptr<QWidget> pmMattingBackgroundsScene();
// The specification dialog on the "standard" tab with the first specification highlighted.
std::unique_ptr<QWidget> pmSpecDialogScene();
// The print-sheet dialog over three one-inch photos, its tile drawn, on the 6-inch sheet with cut guides;
// turned: a manual landscape grid of turned tiles.
std::unique_ptr<QWidget> pmLayoutExportDialogScene(bool turned);
// The sync dialog for two other photos.
std::unique_ptr<QWidget> pmSyncSettingsDialogScene();
