// Forgets every decoded size of one file in the app's decoded-photo cache, so that the next display reads
// the file as it now is (a watermark image replaced under the same name).
#pragma once

#include <QString>

#include "app_export.h"

class DecodedImageCache;

APP_EXPORT void ppEvictFileImageCache(DecodedImageCache& cache, const QString& path);
