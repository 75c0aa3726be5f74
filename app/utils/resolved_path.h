// Paths as the system resolves them: every symbolic link, "." and ".." followed, so that two paths naming
// one file compare equal and a path that leads out of a folder through a link is seen to leave it. Checks of
// "inside this folder" and of "the same file" compare these forms, never cleaned text ("a/link/.." is not
// "a" when the link points elsewhere).
#pragma once

#include <QString>

#include "app_export.h"

// The path with its links, "." and ".." resolved. Of a path that does not exist yet, the nearest folder above
// it that exists is resolved and the rest appended. Empty for an empty path, and for one that cannot be
// resolved (it passes through a dangling link, a file or a folder that cannot be read).
APP_EXPORT QString resolvedPath(const QString& path);

// The entry the path names: its folder resolved, its own name kept, so that a link names the link itself and
// not what it points to (what deleting the path removes). A path ending in "." or ".." names the folder it
// resolves to. Empty as for resolvedPath.
APP_EXPORT QString resolvedEntryPath(const QString& path);

// The resolved entry of `path` when it lies strictly inside the resolved `folder` (the folder itself is not
// inside); else empty. What to delete or open in place of `path` once the check has passed.
APP_EXPORT QString resolvedEntryInside(const QString& path, const QString& folder);

// The key under which two paths naming one file compare equal: the resolved path, or the cleaned absolute
// path when it cannot be resolved (never empty for a non-empty path).
APP_EXPORT QString sameFileKey(const QString& path);
