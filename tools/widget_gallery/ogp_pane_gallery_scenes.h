// Gallery scenes of the best group photo's project pane: a few sample projects, and the empty list.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

// `photo` draws the sample photo the projects hold.
std::unique_ptr<QWidget> ogpProjectPaneScene(const std::function<QImage(QSize)>& photo);
std::unique_ptr<QWidget> ogpEmptyProjectPaneScene();
