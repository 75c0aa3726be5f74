// Gallery scenes of the group photo roster: its progress dialog part-way through a detection and the
// row-count question after an import.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> gprProgressDialogScene();
std::unique_ptr<QWidget> gprRowCountDialogScene();
