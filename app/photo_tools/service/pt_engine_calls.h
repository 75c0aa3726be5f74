// The engine calls of the photo tools as plain functions, so that a controller can be driven by a double.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <bridge/records/cluster.h>
#include <bridge/records/image_tools.h>

#include <cstdint>
#include <functional>

#include "app_export.h"

class EngineImageToolsApi;

using PtCompressCall = std::function<QCoro::Task<bridge::BatchCompressResult>(
    QString inputPath, QString outputDir, uint32_t maxLongEdge, uint32_t minLongEdge, uint8_t quality,
    uint64_t targetBytes)>;
using PtRawExtractCall = std::function<QCoro::Task<QByteArray>(QString rawPath)>;
// Completes when the export has ended; a failed export fails with the engine's error.
using PtPdfProgress = std::function<void(const bridge::ClusterProgress&)>;
using PtPdfExportCall = std::function<QCoro::Task<>(QStringList imagePaths, QString outputPath,
                                                    bridge::ImageToPdfParams params, PtPdfProgress onProgress)>;

// Writes the watermarked copy of one photo; fails with the engine's error.
using PtWatermarkExportCall = std::function<QCoro::Task<>(QString inputPath, QString outputPath, QString recordJson)>;
// The displayed size of an image (EXIF orientation applied); fails with the engine's error.
using PtImageDimensionsCall = std::function<QCoro::Task<bridge::ImageDimensions>(QString imagePath)>;

// The calls on `api`, which must outlive them.
APP_EXPORT PtCompressCall ptCompressCall(EngineImageToolsApi& api);
APP_EXPORT PtRawExtractCall ptRawExtractCall(EngineImageToolsApi& api);
APP_EXPORT PtPdfExportCall ptPdfExportCall(EngineImageToolsApi& api);
APP_EXPORT PtWatermarkExportCall ptWatermarkExportCall(EngineImageToolsApi& api);
APP_EXPORT PtImageDimensionsCall ptImageDimensionsCall(EngineImageToolsApi& api);
