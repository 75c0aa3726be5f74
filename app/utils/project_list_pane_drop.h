// How a drop on a tool's project list becomes a suggested project: its name and the photos to import, or a
// refusal the list shows. A result of none means nothing usable was dropped.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/drop_import_paths.h"

// A drop on the client photo selection list: one folder's photos, or a refusal.
struct APP_EXPORT PickPhotoDropParse {
  QString folderPath;
  QString projectName;
  std::optional<QString> errorMessage;
  // None when the whole folder was dropped; otherwise the chosen photos.
  std::optional<QStringList> onlyPaths;

  static PickPhotoDropParse ok(QString folderPath, QString projectName, std::optional<QStringList> onlyPaths);
  static PickPhotoDropParse reject();
};

inline constexpr char kPickPhotoDropRejectMessage[] = "选片项目请拖入同一文件夹内的 JPG/PNG 或整个文件夹";

struct NamedImagePathsDropParse {
  QString projectName;
  QStringList imagePaths;
};

// A list's own reading of a drop: none when nothing usable was dropped.
using ProjectListDropParser =
    std::function<QCoro::Task<std::optional<NamedImagePathsDropParse>>(std::vector<DropItem> items)>;

APP_EXPORT QCoro::Task<std::optional<PickPhotoDropParse>> parsePickPhotoListDrop(std::vector<DropItem> items);
APP_EXPORT QCoro::Task<std::optional<NamedImagePathsDropParse>> parseNamedImagePathsDrop(std::vector<DropItem> items,
                                                                                         ImportExtensions extensions);
// The inpaint and portrait matting lists: JPEG and PNG.
APP_EXPORT QCoro::Task<std::optional<NamedImagePathsDropParse>> parseInpaintListDrop(std::vector<DropItem> items);
// The portrait retouch list: images and camera RAW.
APP_EXPORT QCoro::Task<std::optional<NamedImagePathsDropParse>> parsePortraitRetouchListDrop(std::vector<DropItem> items);
// The roster list: the JPEG and PNG paths in plain text order of the whole path.
APP_EXPORT QCoro::Task<std::optional<QStringList>> parseGprRosterListDrop(std::vector<DropItem> items);
APP_EXPORT QString suggestedProjectNameForGprDrop(const std::vector<DropItem>& items, const QStringList& paths);
// The roster list's photos with the name suggested for them.
APP_EXPORT QCoro::Task<std::optional<NamedImagePathsDropParse>> parseNamedGprRosterListDrop(std::vector<DropItem> items);
