// Gallery scenes of the portrait matting pane and project page over a sample database: the pane with its
// cards, the page of an empty project, and the page with two photos, the first matted on a blue background
// and cropped to a one-inch specification.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

std::unique_ptr<QWidget> pmProjectPaneScene(const std::function<QImage(QSize)>& photo);
std::unique_ptr<QWidget> pmEmptyProjectPageScene();
std::unique_ptr<QWidget> pmProjectPageScene(const std::function<QImage(QSize)>& photo);
// The page scene once its first preview has arrived (a bounded wait).
QWidget* pmSettledPage(QWidget& scene);
// The same with the person selected by a click, showing its frame and handles.
QWidget* pmPageWithSelectedPerson(QWidget& scene);
