/*
 * Builds a pair of recall and remember functions over a settings store that is opened anew for
 * each call, and works out which folder a chooser's answer stands for. The two settings-backed
 * variants differ only in how they open the store.
 */
#include "utils/chooser_folder_memory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

constexpr char kLastFolderKey[] = "fileChooser/lastFolder";

using OpenSettings = std::function<std::unique_ptr<QSettings>()>;

ChooserFolderMemory settingsMemory(OpenSettings open) {
  return ChooserFolderMemory{
      .recall =
          [open] {
            const QString folder = open()->value(QString::fromLatin1(kLastFolderKey)).toString();
            // A folder deleted since it was remembered is answered as empty.
            return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
          },
      .remember =
          [open](const QString& folder) {
            // The temporary QSettings writes its change out when it is destroyed at the end of
            // this statement.
            if (!folder.isEmpty()) open()->setValue(QString::fromLatin1(kLastFolderKey), folder);
          },
  };
}

}  // namespace

ChooserFolderMemory chooserFolderMemoryIn(QString path) {
  return settingsMemory([path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

ChooserFolderMemory userChooserFolderMemory() {
  // The names are read at each call, so they may be set after this memory is made.
  return settingsMemory([] {
    return std::make_unique<QSettings>(QSettings::UserScope, QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
  });
}

ChooserFolderMemory noChooserFolderMemory() {
  return ChooserFolderMemory{.recall = [] { return QString(); }, .remember = [](const QString&) {}};
}

QString chooserAnswerFolder(FileChooserRequest::Kind kind, const QStringList& chosen) {
  if (chosen.isEmpty() || chosen.constFirst().isEmpty()) return {};
  const QFileInfo first(chosen.constFirst());
  // For "/p/a.jpg" a file answer gives "/p"; a folder answer "/p/a" gives "/p/a" itself.
  return kind == FileChooserRequest::Kind::Folder ? first.absoluteFilePath() : first.absolutePath();
}
