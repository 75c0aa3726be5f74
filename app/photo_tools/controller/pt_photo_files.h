// Which picked or dropped files the photo tools take, and the chooser's type group for them.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"

// A JPEG or PNG by name, outside hidden and system folders.
bool ptIsAcceptedPhoto(const QString& path);
// The last segment after "/".
QString ptFileName(const QString& path);
// "images": jpg, jpeg, png.
FilePickerTypeGroup ptJpgPngGroup();
// The photos a drop onto the watermark tool gives, in order: a dropped photo itself, a dropped folder's own
// photos by name (not those of its subfolders).
QStringList ptPhotosOfDrop(const std::vector<DropItem>& items);
