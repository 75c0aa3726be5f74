// Gallery scenes of the jigsaw: the grid preview with photos, a selected cell, shadows and an empty cell.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

std::unique_ptr<QWidget> jigsawGridPreviewScene(const std::function<QImage(QSize)>& samplePhoto);
