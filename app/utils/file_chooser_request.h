// One question to a file chooser, whichever dialog puts it: the desktop portal's or Qt's widget dialog.
#pragma once

#include <QString>

#include "utils/file_pickers.h"

struct FileChooserRequest {
  enum class Kind { Folder, OpenFiles, OpenFile, SaveFile };

  Kind kind = Kind::Folder;
  FilePickerTypeGroup types;  // no extensions: any file; unused for a folder
  QString suggestedName;      // the file name offered by a save
  QString startFolder;        // where the chooser opens; empty: where it last was
};

// The chooser's window title for the kind of question.
inline QString fileChooserTitle(FileChooserRequest::Kind kind) {
  switch (kind) {
    case FileChooserRequest::Kind::Folder:
      return QStringLiteral("选择文件夹");
    case FileChooserRequest::Kind::OpenFiles:
    case FileChooserRequest::Kind::OpenFile:
      return QStringLiteral("选择文件");
    case FileChooserRequest::Kind::SaveFile:
      return QStringLiteral("保存文件");
  }
  return {};
}
