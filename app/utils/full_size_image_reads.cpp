/*
 * Raises Qt's process-wide image allocation limit, in megabytes, to the app's own constant.
 */
#include "utils/full_size_image_reads.h"

#include <QImageReader>

void appAllowFullSizeImageReads() { QImageReader::setAllocationLimit(kFullSizeImageReadLimitMb); }
