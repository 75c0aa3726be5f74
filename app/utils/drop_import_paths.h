// Dropped files and folders expanded into the image paths a tool imports: folders walked without following
// links, hidden and system entries left out, repeats removed, in natural file-name order.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"

// One item as the desktop's file drop delivers it.
struct DropItem {
  QString path;
  bool isDirectory = false;  // as the drop reports it; the path's own type is looked up as well
};

// Lower-case extensions with their leading dot.
using ImportExtensions = QStringList;

// ".jpg", ".jpeg", ".png".
APP_EXPORT const ImportExtensions& imageImportExtensions();
// The 40 camera RAW extensions the app imports and treats as RAW (".raw" among them).
APP_EXPORT const ImportExtensions& kCameraRawExtensions();
// The image extensions followed by the RAW ones: what the retouch, smart pick and best group photo tools take.
APP_EXPORT const ImportExtensions& kDropExtPortraitRetouch();
APP_EXPORT const ImportExtensions& kDropExtSmartPick();
APP_EXPORT const ImportExtensions& kDropExtOgp();

// From the last "." of the base name on, lower-cased; "" when there is none or the name starts with ".".
APP_EXPORT QString importPathExtension(const QString& path);
APP_EXPORT bool isCameraRawPath(const QString& path);

// The image paths of the items, each once, normalised, in natural file-name order. Items are handled one
// after the other; a file-system error while walking a folder ends the task with that error.
APP_EXPORT QCoro::Task<QStringList> expandDropItemsToImagePaths(std::vector<DropItem> items, ImportExtensions extensions);
APP_EXPORT QCoro::Task<QStringList> expandPickPhotoDropItems(std::vector<DropItem> items);
// The JPEG and PNG paths below the folder, in natural file-name order.
APP_EXPORT QCoro::Task<QStringList> collectImagePathsUnderRoot(QString folder);
// The plain files below the folder with one of the extensions, in walk order and as the walk gives them:
// links not followed, hidden and system entries and unreadable folders left out.
APP_EXPORT QCoro::Task<QStringList> collectImportableFilesInWalkOrder(QString folder, ImportExtensions extensions);
// True when an item is reported as a folder or its path is one (links followed).
APP_EXPORT bool dropItemsHaveDirectory(const std::vector<DropItem>& items);
// Whether the item is a folder by the drop's report or by its path's type; a failed lookup is not a folder.
APP_EXPORT bool dropItemIsDirectory(const DropItem& item);
