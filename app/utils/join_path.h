// Joins a folder and a name inside it with the app's one path separator.
#pragma once

#include <QString>

inline QString joinPath(const QString& folder, const QString& name) { return folder + u'/' + name; }
