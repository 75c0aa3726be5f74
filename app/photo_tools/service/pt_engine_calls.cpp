/*
 * Wraps an engine API object's image calls in copyable function objects, each holding a reference
 * to that object. Four of them forward their arguments and hand back the engine's own task. The
 * PDF export instead turns a progress stream into a task that reports each item through a callback
 * and completes when the stream ends.
 */
#include "photo_tools/service/pt_engine_calls.h"

#include "bridge_client/engine_image_tools_api.h"

PtCompressCall ptCompressCall(EngineImageToolsApi& api) {
  return [&api](QString inputPath, QString outputDir, uint32_t maxLongEdge, uint32_t minLongEdge, uint8_t quality,
                uint64_t targetBytes) {
    return api.compressToolImage(inputPath, outputDir, maxLongEdge, minLongEdge, quality, targetBytes);
  };
}

PtRawExtractCall ptRawExtractCall(EngineImageToolsApi& api) {
  return [&api](QString rawPath) { return api.extractCameraRawEmbeddedJpeg(rawPath); };
}

namespace {

// The stream and callback are taken by value so that they live in the coroutine's frame across
// each wait. An empty item ends the loop.
QCoro::Task<> drainPdfExport(EngineStream<bridge::ClusterProgress> stream, PtPdfProgress onProgress) {
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) onProgress(*item);
}

}  // namespace

PtPdfExportCall ptPdfExportCall(EngineImageToolsApi& api) {
  // This lambda is not itself a coroutine: it passes everything on to one, so a running export
  // does not depend on the function object staying alive.
  return [&api](QStringList imagePaths, QString outputPath, bridge::ImageToPdfParams params,
                PtPdfProgress onProgress) {
    return drainPdfExport(api.exportImagesToPdfWithProgress(imagePaths, outputPath, params), std::move(onProgress));
  };
}

PtWatermarkExportCall ptWatermarkExportCall(EngineImageToolsApi& api) {
  return [&api](QString inputPath, QString outputPath, QString recordJson) {
    return api.exportWatermarkToolImage(inputPath, outputPath, recordJson);
  };
}

PtImageDimensionsCall ptImageDimensionsCall(EngineImageToolsApi& api) {
  return [&api](QString imagePath) { return api.getImageDimensions(imagePath); };
}
