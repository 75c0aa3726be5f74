// The file and folder choosers behind one seam, so that flows which start with a chooser can be driven by
// tests (and a chooser never needs a window of its own to be tested). The system's choosers are the
// desktop's own dialog where the session offers one, else Qt's widget dialog (utils/system_file_chooser.h).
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

// Members a caller leaves out stay empty (withSystemFilePickers fills them).
struct FilePickers {
  using PickFiles = std::function<QCoro::Task<QStringList>(FilePickerTypeGroup group)>;
  using PickFolder = std::function<QCoro::Task<std::optional<QString>>()>;
  using PickFolderAt = std::function<QCoro::Task<std::optional<QString>>(QString startFolder)>;
  using PickOpenFile = std::function<QCoro::Task<std::optional<QString>>(FilePickerTypeGroup group)>;
  using PickSavePath =
      std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, FilePickerTypeGroup group)>;

  // Several files of the group's types, in the picker's order; empty when the user cancelled.
  PickFiles pickFiles = {};
  // One folder; none when the user cancelled.
  PickFolder pickFolder = {};
  // The same, the chooser opening at `startFolder` (empty: where it last was).
  PickFolderAt pickFolderAt = {};
  // One file of the group's types to read; none when the user cancelled.
  PickOpenFile pickOpenFile = {};
  // The path to write to, the suggested file name given; none when the user cancelled.
  PickSavePath pickSavePath = {};
};

// The system's choosers; they share one look-up of the desktop's chooser and open where the user last chose
// something (userChooserFolderMemory) unless their caller names a place.
APP_EXPORT FilePickers systemFilePickers();
// `pickers` with each empty member taken from the system's.
APP_EXPORT FilePickers withSystemFilePickers(FilePickers pickers);
// The dialog's filter text for a group: "images (*.jpg *.jpeg *.png)".
APP_EXPORT QString filePickerFilter(const FilePickerTypeGroup& group);
