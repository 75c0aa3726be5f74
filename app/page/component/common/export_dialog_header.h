// The header row of the app's large export dialogs: the title at the left, then whatever the dialog puts
// beside it, and at the right the accent "确认导出" button and the close button. The dialog connects them.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "app_export.h"

class QHBoxLayout;
class QPushButton;
class QWidget;

struct ExportDialogHeader {
  QWidget* widget = nullptr;
  QHBoxLayout* row = nullptr;
  QPushButton* confirm = nullptr;
  QPushButton* close = nullptr;
};

struct ExportDialogHeaderSpec {
  QString title;
  QString confirmObjectName;
  QString closeObjectName;
  QColor accent;
  // Adds widgets right after the title; none: nothing there.
  std::function<void(QWidget& header, QHBoxLayout& row)> besideTitle{};
};

// A 56-pixel row in `parent`; the confirm button is dimmed while disabled.
APP_EXPORT ExportDialogHeader buildExportDialogHeader(QWidget* parent, const ExportDialogHeaderSpec& spec);
