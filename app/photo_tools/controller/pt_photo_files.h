// Which picked or dropped files the photo tools take, and the chooser's type group for them.
#pragma once

#include <QString>

#include "utils/file_pickers.h"

// A JPEG or PNG by name, outside hidden and system folders.
bool ptIsAcceptedPhoto(const QString& path);
// The last segment after "/".
QString ptFileName(const QString& path);
// "images": jpg, jpeg, png.
FilePickerTypeGroup ptJpgPngGroup();
