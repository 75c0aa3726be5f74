// The folder the file choosers last answered with, kept in the user's Qt settings ("fileChooser/lastFolder"),
// so that the next chooser opens there, across restarts, where its caller names no place of its own.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "app_export.h"
#include "utils/file_chooser_request.h"

struct ChooserFolderMemory {
  // The kept folder while it still exists; empty otherwise.
  std::function<QString()> recall;
  std::function<void(const QString& folder)> remember;
};

// Kept in the settings file at `path` (INI format); for tests and tools that bring their own.
APP_EXPORT ChooserFolderMemory chooserFolderMemoryIn(QString path);
// Kept in the application's own user settings.
APP_EXPORT ChooserFolderMemory userChooserFolderMemory();
// Kept nowhere: every chooser opens where its caller or Qt puts it.
APP_EXPORT ChooserFolderMemory noChooserFolderMemory();

// The folder an answer leaves the user in: the chosen folder, else the folder of the first chosen file;
// empty for an empty answer.
APP_EXPORT QString chooserAnswerFolder(FileChooserRequest::Kind kind, const QStringList& chosen);
