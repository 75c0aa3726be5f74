// The documents root: the folder that holds the app's data folder "vexilo_ai". It is chosen at run time
// from the candidates (documents folder, then the app's data folder), accepted only when the data folder
// can be created and written there, and cached for the life of the process; the database opening pins it
// to the folder that holds the database.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"

inline constexpr char kAppDataFolderName[] = "vexilo_ai";
inline constexpr char kWritableProbeFileName[] = ".vexilo_writable_probe";

// The documents root (never the data folder inside it). Throws AppFileSystemException when no candidate
// is usable.
APP_EXPORT QCoro::Task<QString> getAppDocumentsPath();
// The candidate roots in order of preference: the cached root, the documents folder, the app's data
// folder; normalised, each once.
APP_EXPORT QCoro::Task<QStringList> listAppDataRootCandidates();
// Makes a folder the cached root without probing it; an empty path changes nothing.
APP_EXPORT void registerAppDocumentsRoot(const QString& path);
// A database at <root>/vexilo_ai/db/<file> makes <root> the cached root; any other path changes nothing.
APP_EXPORT void registerAppDocumentsRootFromDbPath(const QString& databasePath);
APP_EXPORT void resetAppDocumentsPathCache();
// Creates the folder with its missing parents; throws AppFileSystemException.
APP_EXPORT QCoro::Task<> ensureAppDirectory(QString path);

namespace app_documents_path_detail {
// Creates the data folder inside the candidate and probes it; throws AppFileSystemException on any
// failure other than an input/output error of the probe.
APP_EXPORT QCoro::Task<bool> ensureWritableVexiloRoot(QString root);
// Writes and deletes the probe file: false on an input/output error, throws on any other error.
APP_EXPORT QCoro::Task<bool> isDirWritable(QString folder);
}  // namespace app_documents_path_detail
