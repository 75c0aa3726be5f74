// The colour histogram strip: three smoothed channels blended with screen on a layer over #111111.
#pragma once

#include <QPainter>
#include <QSize>
#include <array>

#include "app_export.h"
#include "portrait_retouch/page/pr_histogram_data.h"

using PrSmoothedBins = std::array<double, 256>;

// Mean of each bin with up to two neighbours on either side (fewer at the ends).
APP_EXPORT PrSmoothedBins prSmoothHistogram(const std::array<std::uint32_t, 256>& counts);
// The largest value over bins 2..253 of the given channels, at least 1: clipped ends do not flatten the rest.
APP_EXPORT double prHistogramScale(std::initializer_list<const PrSmoothedBins*> channels);
APP_EXPORT void prPaintHistogram(QPainter& painter, QSize size, const PrHistogramData& data);
