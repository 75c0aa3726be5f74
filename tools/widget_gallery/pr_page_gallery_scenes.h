// Gallery scenes of the retouch page: the live preview showing a rendered frame under an applied crop
// and quarter turn.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> prPreviewScene();
