// Gallery scenes of the remote pick dialog and the star exports' condition panel.
#pragma once

#include <QWidget>

#include <memory>

// The remote pick dialog in its frame: switched on with a public address the cloud reaches, on the direct
// connection tab; or, with direct connections not allowed, the cloud tab alone.
std::unique_ptr<QWidget> ppRemotePickDialogScene(bool directAllowed);
// The star exports' condition: at most two stars, flag ✓, 7 photos matching, with the dialog's buttons.
std::unique_ptr<QWidget> ppStarExportFilterScene();
