/*
 * Builds the system's pickers around one shared chooser object and fills the gaps in a caller's
 * partial set from them.
 */
#include "utils/file_pickers.h"

#include <memory>

#include "utils/system_file_chooser.h"

// A group without extensions gives its label followed by empty brackets.
QString filePickerFilter(const FilePickerTypeGroup& group) {
  QStringList patterns;
  for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
  return group.label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

FilePickers systemFilePickers() {
  return fileChooserPickers(
      std::make_shared<SystemFileChooser>(&QDBusConnection::sessionBus, userChooserFolderMemory()));
}

FilePickers withSystemFilePickers(FilePickers pickers) {
  // A complete set returns before any system chooser is built, so a test that supplies all five
  // members never creates one.
  if (pickers.pickFiles && pickers.pickFolder && pickers.pickFolderAt && pickers.pickOpenFile && pickers.pickSavePath)
    return pickers;
  FilePickers system = systemFilePickers();
  // An empty std::function tests as false, so only missing members are taken over.
  if (!pickers.pickFiles) pickers.pickFiles = std::move(system.pickFiles);
  if (!pickers.pickFolder) pickers.pickFolder = std::move(system.pickFolder);
  if (!pickers.pickFolderAt) pickers.pickFolderAt = std::move(system.pickFolderAt);
  if (!pickers.pickOpenFile) pickers.pickOpenFile = std::move(system.pickOpenFile);
  if (!pickers.pickSavePath) pickers.pickSavePath = std::move(system.pickSavePath);
  return pickers;
}
