/*
 * Hands the eviction by file path to the decoded-photo cache.
 */
#include "pick_photo/controller/pp_evict_file_image_cache.h"

#include "page/component/common/decoded_image_cache.h"

void ppEvictFileImageCache(DecodedImageCache& cache, const QString& path) { cache.evictFile(path); }
