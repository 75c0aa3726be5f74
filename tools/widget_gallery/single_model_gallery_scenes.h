// Gallery scenes of the single-model pages over an engine of their own: the enlargement dialog with the
// models present and no photos (the import box), with a model file missing (the first-use prompt), and with
// photos part-way through a run at four times; the face restoration page with photos and the restored preview
// of the first.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

std::unique_ptr<QWidget> superResolutionEmptyScene();
std::unique_ptr<QWidget> superResolutionPromptScene();
std::unique_ptr<QWidget> superResolutionRunScene(const std::function<QImage(QSize)>& photo);
// The run scene once its photos are dropped, four times and a folder chosen and the run started.
QWidget* superResolutionRunning(QWidget& shown);

std::unique_ptr<QWidget> faceRestorationScene(const std::function<QImage(QSize)>& photo);
// The face restoration scene once its photos are dropped and the first one's preview has come back.
QWidget* faceRestorationPreviewed(QWidget& shown);
