// The run's own file manager and browser: a desktop entry that the isolated desktop names for folders and web
// links, and for anything else xdg-open hands to a browser, whose program only notes what it was asked to open.
// A run thus never starts a real program through xdg-open, and a step can check what the app showed.
#pragma once

#include <QString>
#include <QStringList>

#include <expected>

// A folder or file whose path holds this is refused by the opener, so a step can see what the app says when
// the desktop cannot show what it wrote.
inline constexpr const char* kRefusedMark = "refused-by-file-manager";

// Installs the opener into the isolated folders under `root` (see isolateUserFolders), whose environment is
// already in place, and points the desktop's choice of handler at it.
std::expected<void, QString> installDesktopOpener(const QString& root);

// What the run's desktop was asked to open so far, one entry per request, oldest first; empty before any.
QStringList openedOnTheDesktop();
