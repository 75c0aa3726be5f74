// Gallery scenes of face clustering: the project pane over a small sample database, and the face avatars.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

// `photo` draws the sample photo the scenes show.
std::unique_ptr<QWidget> faceClusterPaneScene(const std::function<QImage(QSize)>& photo);
std::unique_ptr<QWidget> faceBoxAvatarsScene(const std::function<QImage(QSize)>& photo);
