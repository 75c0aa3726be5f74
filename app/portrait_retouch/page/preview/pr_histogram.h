// Colour histograms of preview pictures, counted off the UI thread. Every pixel counts, transparent ones too.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstddef>

#include "app_export.h"
#include "portrait_retouch/page/pr_histogram_data.h"

// Counts `pixelCount` RGBA pixels starting at `rgba`; alpha is ignored.
APP_EXPORT PrHistogramData prComputeHistogramSync(const uchar* rgba, std::size_t pixelCount);
// The same on a worker; `bytes` is shared with it, not copied, and `offset` skips a header.
APP_EXPORT QCoro::Task<PrHistogramPtr> computePrHistogram(QByteArray bytes, qsizetype offset, std::size_t pixelCount);
// A histogram, or the reason there is none.
struct PrHistogramOutcome {
  PrHistogramPtr histogram;  // null on failure
  QString error;
};
// A JPEG or PNG decoded at a width of 300 pixels, then counted.
APP_EXPORT QCoro::Task<PrHistogramOutcome> computePrHistogramOfEncoded(QByteArray encoded);
