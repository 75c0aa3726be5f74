// Gallery scenes of the group photo roster: its progress dialog part-way through a detection the
// row-count question after an import, the guide of a project without single photos, the project pane with
// sample projects (one with a cover), and the group photo's face layer with its labels and boxes, with and
// without the row lines.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

std::unique_ptr<QWidget> gprProgressDialogScene();
std::unique_ptr<QWidget> gprRowCountDialogScene();
std::unique_ptr<QWidget> gprEmptyIdImportGuideScene();
// The bulk deletion question, the name search, the single photos' grid of a sample roster and the
// renaming of one of them.
std::unique_ptr<QWidget> gprClearRosterDialogScene();
std::unique_ptr<QWidget> gprRosterNameSearchDialogScene();
std::unique_ptr<QWidget> gprRosterIdGridScene();
std::unique_ptr<QWidget> gprIdImageRenameDialogScene();
// The edit of one group photo face: its place, row stepper and name.
std::unique_ptr<QWidget> gprGroupFaceEditDialogScene();
// The transparent roster's style dialog over a sample roster of three rows, with row labels and a shadow.
std::unique_ptr<QWidget> gprTransparentRosterDialogScene();
// Its shadow colour's picker, with the opacity controls.
std::unique_ptr<QWidget> gprShadowColourDialogScene();
// `photo` draws the sample photos the projects and the face layer show.
std::unique_ptr<QWidget> gprProjectPaneScene(const std::function<QImage(QSize)>& photo);
std::unique_ptr<QWidget> gprFaceLayerScene(const std::function<QImage(QSize)>& photo, bool rowLines);
