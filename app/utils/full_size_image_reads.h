// How large a picture Qt may decode in this process. Qt's own default (128 MB) refuses photos above about
// 33.5 MP, which cameras pass; the app reads full-size photos with Qt (strokes baked into an export, formats
// converted), so the start-up raises the limit to what the engine itself opens.
#pragma once

#include "app_export.h"

// The engine decodes up to 512 MiB of RGB (3 bytes a pixel); Qt holds the same pixels at 4 bytes a pixel.
inline constexpr int kFullSizeImageReadLimitMb = 683;

// Sets Qt's allocation limit for every image read from here on; call once at start-up, before any read.
APP_EXPORT void appAllowFullSizeImageReads();
