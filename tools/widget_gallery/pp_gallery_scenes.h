// Gallery scenes of the client selection screens' parts, over sample photos.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

// A grid cell's photo with its information strip at the bottom (size, pixel size and shoot time read).
std::unique_ptr<QWidget> ppPhotoInfoStripScene(const std::function<QImage(QSize)>& samplePhoto);
