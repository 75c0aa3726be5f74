// Gallery scenes of the group photo roster: its progress dialog part-way through a detection the
// row-count question after an import and the guide of a project without single photos.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> gprProgressDialogScene();
std::unique_ptr<QWidget> gprRowCountDialogScene();
std::unique_ptr<QWidget> gprEmptyIdImportGuideScene();
