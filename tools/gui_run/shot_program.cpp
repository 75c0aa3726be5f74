/*
 * Sets up a shot run in an order that matters: isolateUserFolders comes last because it needs the
 * temporary folder to exist. The returned ShotProgram owns that folder, which is deleted with it,
 * so it must outlive the run.
 */
#include "shot_program.h"

#include <QDir>

#include "user_folders.h"

std::expected<ShotProgram, QString> startShotProgram(int argc, char** argv, const QString& name) {
  if (argc != 2) return std::unexpected(QStringLiteral("usage: %1 <output folder>").arg(name));
  ShotProgram program{QDir(QString::fromLocal8Bit(argv[1])).absolutePath(), std::make_unique<QTemporaryDir>()};
  if (!QDir().mkpath(program.output)) return std::unexpected(QStringLiteral("cannot create %1").arg(program.output));
  if (!program.folder->isValid())
    return std::unexpected(QStringLiteral("cannot create a temporary folder: %1").arg(program.folder->errorString()));
  if (const auto isolated = isolateUserFolders(program.folder->path()); !isolated) return std::unexpected(isolated.error());
  return program;
}
