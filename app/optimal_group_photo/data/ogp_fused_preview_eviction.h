// Forgets the decoded copies of a preview file that was rewritten under the same name (a fused preview or a
// baked base), at every size a best-group view decodes it, so that the views show the file as it is now.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

class DecodedImageCache;

// `width` and `height` are the photo's logical size (absent: the default 800 × 600).
APP_EXPORT void ogpEvictFusedPreviewFileCache(DecodedImageCache& cache, const QString& path,
                                              std::optional<std::int64_t> width, std::optional<std::int64_t> height);
