// Gallery scenes of the retouch page: the live preview showing a rendered frame under an applied crop
// and quarter turn, and the whole page empty and with each panel.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> prPreviewScene();
// The page of a project without photos: the import prompt.
std::unique_ptr<QWidget> prEmptyPageScene();
// The page of a project with photos, one of them edited, with the given panel shown (0 colour, 1 portrait,
// 2 the crop tool).
std::unique_ptr<QWidget> prPageScene(int panel);
