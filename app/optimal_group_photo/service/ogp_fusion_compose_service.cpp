/*
 * Turns a merged edit timeline into engine steps and has the engine compose them, as a packed
 * preview or as a JPEG on disk. Both compose methods take the same path: report a first progress
 * value, build the steps with buildComposeSteps, stop if there are none, then hand the steps and a
 * rescaled progress callback to the service. Step order is blend order, so replacements are
 * batched only while no AI entry lies between them.
 */
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "optimal_group_photo/data/ogp_project_files.h"
#include "optimal_group_photo/service/ai_inpaint_crop_context.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"

namespace {

// With a fraction of 1 from the engine the preview reports 0.87 + 0.05 = 0.92 and the export 0.95,
// leaving the rest of the bar to the caller. The start value 0.02 lies below the offset, so the
// bar does not jump back when the engine starts at 0.
constexpr double kOgpPreviewProgressScale = 0.87;
constexpr double kOgpExportProgressScale = 0.9;
constexpr double kOgpComposeProgressOffset = 0.05;
constexpr double kOgpComposeProgressStart = 0.02;

// The reference parameters must outlive the suspension; they do because buildComposeSteps awaits
// this at once and owns both vectors in its own frame.
QCoro::Task<> ogpFlushPendingPairs(const OgpBuildReplaceOps& buildReplaceOps, std::vector<OgpReplacementPair>& pending,
                                   std::vector<bridge::OgpFusionComposeStep>& steps) {
  if (pending.empty()) co_return;
  // Empties pending before the await, so the next run starts clean and no pair is sent twice.
  std::vector<OgpReplacementPair> run = std::exchange(pending, {});
  std::vector<bridge::OgpReplaceOp> ops = co_await buildReplaceOps(std::move(run));
  // Kind 0 is a face step and carries operations; kind 1, built in ogpPatchStep, carries a patch
  // path and crop context instead.
  if (!ops.empty()) steps.push_back({0, std::move(ops), {}, {}});
}

std::optional<bridge::OgpFusionComposeStep> ogpPatchStep(const OgpAiInpaintEdit& edit, const QString& projectDir) {
  const std::optional<QString> path = ogpProjectFilePath(projectDir, edit.patchRelPath);
  if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
  // Negative sizes become 0 before the cast, since -1 would otherwise wrap to 4294967295.
  const auto apiSize = [](std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); };
  return bridge::OgpFusionComposeStep{
      1, {}, path->toStdString(),
      toBridgeCropContext(cropContextFromEdit(edit), apiSize(edit.apiOutputWidth), apiSize(edit.apiOutputHeight))};
}

// The engine's fraction passed on as scale × p + 0.05.
OgpProgressCallback ogpScaledProgress(const OgpProgressCallback& onProgress, double scale) {
  // Captures its own copy of the callback, because the returned function is called later, while
  // the engine works.
  return [onProgress, scale](double fraction, const QString& text) {
    if (onProgress) onProgress(fraction * scale + kOgpComposeProgressOffset, text);
  };
}

}  // namespace

// Parameters are taken by value so that they live in the coroutine frame across each co_await.
// Replacements A and B, a patch, then replacement C give three steps: A with B, the patch, C.
QCoro::Task<std::vector<bridge::OgpFusionComposeStep>> OgpFusionComposeService::buildComposeSteps(
    OgpBuildReplaceOps buildReplaceOps, QString projectDir, std::vector<OgpFusionTimelineEntry> timeline) {
  std::vector<bridge::OgpFusionComposeStep> steps;
  std::vector<OgpReplacementPair> pending;
  for (const OgpFusionTimelineEntry& entry : timeline) {
    if (entry.kind == OgpFusionTimelineKind::faceReplace) {
      if (entry.pair) pending.push_back(*entry.pair);
      continue;
    }
    // Flushed before the patch is looked at: even an entry whose file is missing splits the run,
    // and the patch must land on top of the earlier replacements.
    co_await ogpFlushPendingPairs(buildReplaceOps, pending, steps);
    if (!entry.aiEdit) continue;
    if (std::optional<bridge::OgpFusionComposeStep> step = ogpPatchStep(*entry.aiEdit, projectDir)) {
      steps.push_back(std::move(*step));
    }
  }
  // Replacements after the last AI entry have nothing behind them to trigger a flush, so without
  // this call they would be lost.
  co_await ogpFlushPendingPairs(buildReplaceOps, pending, steps);
  co_return steps;
}

QCoro::Task<std::optional<QByteArray>> OgpFusionComposeService::composePreviewPacked(
    QString basePath, OgpBuildReplaceOps buildReplaceOps, OgpProgressCallback onProgress, QString projectDir,
    std::vector<OgpFusionTimelineEntry> timeline) {
  if (timeline.empty()) co_return std::nullopt;
  if (onProgress) onProgress(kOgpComposeProgressStart, QStringLiteral("正在生成预览…"));
  const QString absoluteBase = QFileInfo(basePath).absoluteFilePath();
  std::vector<bridge::OgpFusionComposeStep> steps =
      co_await buildComposeSteps(std::move(buildReplaceOps), projectDir, std::move(timeline));
  if (steps.empty()) co_return std::nullopt;
  QByteArray packed = co_await _service->composeFusionTimelinePreviewWithProgress(
      absoluteBase, ogpScaledProgress(onProgress, kOgpPreviewProgressScale), std::move(steps));
  co_return std::optional<QByteArray>(std::move(packed));
}

QCoro::Task<> OgpFusionComposeService::composeExportToFile(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                           std::uint32_t maxLongSide, OgpProgressCallback onProgress,
                                                           QString outputPath, QString projectDir, int jpegQuality,
                                                           std::vector<OgpFusionTimelineEntry> timeline) {
  if (timeline.empty()) co_return;
  onProgress(kOgpComposeProgressStart, QStringLiteral("正在合成照片…"));
  const QString absoluteBase = QFileInfo(basePath).absoluteFilePath();
  std::vector<bridge::OgpFusionComposeStep> steps =
      co_await buildComposeSteps(std::move(buildReplaceOps), projectDir, std::move(timeline));
  if (steps.empty()) co_return;
  QDir().mkpath(QFileInfo(outputPath).absolutePath());
  // Clamped while still signed: -5 becomes 1 rather than a huge unsigned number, and 150 becomes
  // 100.
  const auto quality = static_cast<std::uint32_t>(std::max(1, std::min(jpegQuality, 100)));
  co_await _service->composeFusionTimelineExportToJpegWithProgress(
      absoluteBase, maxLongSide, ogpScaledProgress(onProgress, kOgpExportProgressScale), outputPath, quality,
      std::move(steps));
}
