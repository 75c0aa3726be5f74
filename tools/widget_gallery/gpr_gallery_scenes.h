// Gallery scenes of the group photo roster: its progress dialog part-way through a detection.
#pragma once

#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> gprProgressDialogScene();
