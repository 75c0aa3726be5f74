// The system's file and folder pickers behind one seam, so that flows which start with a picker can be
// driven by tests (and a picker never needs a window of its own to be tested).
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"

// One entry of a picker's type list: its label and the extensions it admits (without dot).
struct FilePickerTypeGroup {
  QString label;
  QStringList extensions;
  bool operator==(const FilePickerTypeGroup&) const = default;
};

struct FilePickers {
  // Several files of the group's types, in the picker's order; empty when the user cancelled.
  std::function<QCoro::Task<QStringList>(FilePickerTypeGroup group)> pickFiles;
  // One folder; none when the user cancelled.
  std::function<QCoro::Task<std::optional<QString>>()> pickFolder;
};

// The desktop's own dialogs.
APP_EXPORT FilePickers systemFilePickers();
// The dialog's filter text for a group: "images (*.jpg *.jpeg *.png)".
APP_EXPORT QString filePickerFilter(const FilePickerTypeGroup& group);
