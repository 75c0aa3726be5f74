// Gallery scenes of the portrait retouch project pane: sample projects of one, two, three and five photos
// and one without photos, and the empty list.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

// `photo` draws the sample photo the projects hold.
std::unique_ptr<QWidget> prProjectPaneScene(const std::function<QImage(QSize)>& photo);
std::unique_ptr<QWidget> prEmptyProjectPaneScene();
