#include "desktop_opener.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr auto kEntryName = "vexilo-run-opener.desktop";

// The requests' record lies in the isolated runtime folder, which the program reads back from the environment.
QString recordPath() {
  return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("opened_on_desktop"));
}

// `text` as one argument of a POSIX shell, whatever it holds.
QString shellQuoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; }

std::expected<void, QString> writeFile(const QString& path, const QString& text, QFile::Permissions permissions) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
    return std::unexpected(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  if (!QFile::setPermissions(path, permissions))
    return std::unexpected(QStringLiteral("cannot set the permissions of %1").arg(path));
  return {};
}

}  // namespace

std::expected<void, QString> installDesktopOpener(const QString& root) {
  const QDir base(root);
  if (!QDir().mkpath(base.filePath(QStringLiteral("bin"))))
    return std::unexpected(QStringLiteral("cannot create the folder %1").arg(base.filePath(QStringLiteral("bin"))));
  // xdg-open runs the entry's program by the first word of its command and the browser list splits on colons:
  // a folder with white space or colons in its path would name another program.
  const QString program = base.filePath(QStringLiteral("bin/open_in_run"));
  if (program.contains(u':') || program.contains(QRegularExpression(QStringLiteral("\\s"))))
    return std::unexpected(QStringLiteral("the run's folder %1 holds white space or a colon").arg(root));
  // A path that holds the refusal mark is noted and refused, as a desktop without a file manager does.
  const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> %1\ncase \"$*\" in *%2*) exit 3;; esac\n")
                             .arg(shellQuoted(recordPath()), QLatin1String(kRefusedMark));
  const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  if (auto written = writeFile(program, script, runnable); !written) return written;

  const QString applications = base.filePath(QStringLiteral("data/applications"));
  if (!QDir().mkpath(applications))
    return std::unexpected(QStringLiteral("cannot create the folder %1").arg(applications));
  const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Run opener\nExec=%1 %u\n"
                                       "MimeType=inode/directory;x-scheme-handler/http;x-scheme-handler/https;\n")
                            .arg(program);
  const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
  if (auto written = writeFile(QDir(applications).filePath(QLatin1String(kEntryName)), entry, readable); !written)
    return written;
  const QString choices = QStringLiteral("[Default Applications]\ninode/directory=%1\nx-scheme-handler/http=%1\n"
                                         "x-scheme-handler/https=%1\n")
                              .arg(QLatin1String(kEntryName));
  if (auto written = writeFile(base.filePath(QStringLiteral("config/mimeapps.list")), choices, readable); !written)
    return written;

  // xdg-open then takes the desktop's generic way, which reads the choices above, whatever desktop the machine
  // runs; what it finds no handler for goes to the browser list, which names only the opener.
  qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
  qputenv("BROWSER", QFile::encodeName(program));
  return {};
}

QStringList openedOnTheDesktop() {
  QFile record(recordPath());
  if (!record.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
