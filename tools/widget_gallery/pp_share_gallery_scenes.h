// Gallery scenes of the pick project's two link dialogs, loaded from a project in a temporary database.
#pragma once

#include <QWidget>

#include <memory>

// "选片分享" with a limit of 2048 px and "7天"; or "交付分享" with a delivery folder and "永久".
std::unique_ptr<QWidget> ppShareLinkDialogScene(bool delivery);
// The scene once its dialog has loaded.
QWidget* ppLoadedShareLinkDialog(QWidget& shown);
