// One photo of an export rendered at full resolution: a JPEG composed from its edit timeline (or its work base
// as it is), a layered PSD or a material pack, with its retouch strokes drawn in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_files.h"
#include "optimal_group_photo/service/ai_inpaint_crop_context.h"

namespace {

// Renders a single photo into its output file. _runFaceReplacementExportChain loads strokes,
// photo, work base size and edit timeline, then branches: layered formats go to _exportLayered, a
// JPEG with an empty timeline to _exportUneditedJpeg, and one with edits to the engine's
// composition. Clone strokes are drawn into the finished file as the last step, except for a PSD,
// whose strokes are handed to the engine with the rest. The work suspends often, so the ticket is
// tested along the way and a closed page surfaces as an exception to the export job.
constexpr double kOgpStrokesProgress = 0.97;
// Used only when the photo cannot be resolved at the moment its strokes are drawn.
constexpr std::int64_t kOgpFallbackStrokeWidth = 800;
constexpr std::int64_t kOgpFallbackStrokeHeight = 600;

// Clamped before the cast, so 0 becomes 1 and 300 becomes 100; cast directly to eight bits, 300
// would wrap to 44.
std::uint8_t ogpExportQuality(int quality) { return static_cast<std::uint8_t>(std::max(1, std::min(quality, 100))); }

// A negative value becomes 0. Cast without the clamp, -1 would turn into 4294967295.
std::uint32_t ogpLongSideArg(int longSide) { return static_cast<std::uint32_t>(std::max(0, longSide)); }

std::uint32_t ogpPriorEditApiSize(std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); }

void ogpMakeParentDir(const QString& path) {
  const QString parent = QFileInfo(path).absolutePath();
  if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) {
    throw std::runtime_error(QStringLiteral("无法创建文件夹：%1").arg(parent).toStdString());
  }
}

// By its first bytes, whatever its name says.
bool ogpIsJpegFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A file shorter than three bytes gives a shorter array and compares unequal. Like a file that
  // cannot be opened, it counts as no JPEG, which sends the caller down the encoding path.
  const QByteArray head = file.read(3);
  return head == QByteArray("\xFF\xD8\xFF", 3);
}

void ogpWriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as a failure too, so a full disk does not pass for a finished export.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error(QStringLiteral("写入失败：%1").arg(path).toStdString());
  }
}

void ogpCopyFileOver(const QString& from, const QString& to) {
  // QFile::copy refuses to overwrite, so an existing target has to go first.
  if (QFileInfo::exists(to)) QFile::remove(to);
  if (!QFile::copy(from, to)) throw std::runtime_error(QStringLiteral("复制失败：%1").arg(to).toStdString());
}

}  // namespace

// The engine receives this callable and may run it after the controller is gone. It therefore
// holds a QPointer, which turns null when the controller is destroyed, and throws instead of
// calling into a dead object.
OgpBuildReplaceOps OgpProjectDetailController::_replaceOpsBuilder() {
  QPointer<OgpProjectDetailController> builder(this);
  return [builder](std::vector<OgpReplacementPair> pairs) {
    if (!builder) throw std::runtime_error("页面已关闭");
    return builder->_buildReplaceOpsForPairs(std::move(pairs));
  };
}

// Whether the photo uses baked faces is asked first, because the answer selects which pairs the
// repository returns. exportToDirectory counts this result for its progress text and
// _exportLayered builds its layers from it, so both follow the same selection.
QCoro::Task<std::vector<OgpReplacementPair>> OgpProjectDetailController::_exportPairs(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  auto reading = _repositories->replacements.pairsForImageOrdered(imageId, baked);
  co_return co_await reading;
}

QCoro::Task<std::vector<std::string>> OgpProjectDetailController::_exportLayerNames(
    std::vector<OgpReplacementPair> pairs) {
  const WorkTicket self = _work.ticket();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto reading = _repositories->clusters.clusterNameForFaceId(pairs[i].targetFaceId);
    const QString name = (co_await reading).value_or(QString()).trimmed();
    // Exactly one name is added per pair, in pair order, so names[i] belongs to pairs[i]. A
    // missing or blank name falls back to the position: an unnamed second pair becomes 人物2.
    names.push_back((name.isEmpty() ? QStringLiteral("人物%1").arg(i + 1) : name).toStdString());
  }
  co_return names;
}

QCoro::Task<std::vector<bridge::OgpAiInpaintPriorEdit>> OgpProjectDetailController::_exportPriorAiEdits(
    std::int64_t imageId) {
  auto reading = _repositories->aiEdits.editsForImageOrdered(imageId);
  const std::vector<OgpAiInpaintEdit> edits = co_await reading;
  std::vector<bridge::OgpAiInpaintPriorEdit> prior;
  for (const OgpAiInpaintEdit& edit : edits) {
    // An edit without a patch path, or whose patch file is gone, is left out rather than failing
    // the export. The others keep their order.
    if (edit.patchRelPath.isEmpty()) continue;
    const std::optional<QString> patch = ogpProjectFilePath(_projectFolder(), edit.patchRelPath);
    if (!patch || !QFileInfo(*patch).isFile()) continue;
    prior.push_back({QFileInfo(*patch).absoluteFilePath().toStdString(),
                     toBridgeCropContext(cropContextFromEdit(edit), ogpPriorEditApiSize(edit.apiOutputWidth),
                                         ogpPriorEditApiSize(edit.apiOutputHeight))});
  }
  co_return prior;
}

// Expects a resolvable photo and throws otherwise. Returning normally means the output step for
// the format has run to its end.
QCoro::Task<> OgpProjectDetailController::_runFaceReplacementExportChain(OgpExportFormat format, std::int64_t imageId,
                                                                         int longSide, OgpProgressCallback onProgress,
                                                                         QString outputPath, int quality) {
  const WorkTicket self = _work.ticket();
  // Loaded up front because cloneStampStrokesFor is later read without waiting, both for the PSD
  // and for the final stroke pass.
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) throw std::runtime_error("页面已关闭");
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self) throw std::runtime_error("页面已关闭");
  if (!image) throw std::runtime_error("图片不存在");
  co_await ensureWorkBaseLogical(*image);
  if (!self) throw std::runtime_error("页面已关闭");
  auto building = _fusionTimelineFor(imageId);
  std::vector<OgpFusionTimelineEntry> timeline = co_await building;
  if (!self) throw std::runtime_error("页面已关闭");
  // An empty callback becomes one that does nothing, so the steps below can call it without
  // testing.
  if (!onProgress) onProgress = [](double, const QString&) {};
  // Leaves before the JPEG part, since _exportLayered handles the strokes of its formats itself;
  // falling through would draw them again.
  if (format != OgpExportFormat::jpg) {
    co_await _exportLayered(format, *image, longSide, onProgress, outputPath, quality, std::move(timeline));
    co_return;
  }
  if (timeline.empty()) {
    co_await _exportUneditedJpeg(*image, longSide, outputPath, quality);
  } else {
    ogpMakeParentDir(outputPath);
    // A stale file of that name would pass for the composition's output.
    if (QFileInfo::exists(outputPath)) QFile::remove(outputPath);
    auto composing = _deps.engine.composeExportJpeg(workBaseAbsPathFor(*image), _replaceOpsBuilder(),
                                                    ogpLongSideArg(longSide), onProgress, outputPath,
                                                    _projectFolder(), quality, std::move(timeline));
    co_await composing;
    if (!self) throw std::runtime_error("页面已关闭");
    if (!QFileInfo(outputPath).isFile()) {
      throw std::runtime_error(QStringLiteral("合成照片未写出: %1").arg(outputPath).toStdString());
    }
  }
  // Comes last for both JPEG branches, so the strokes lie on top of the composed faces and edits
  // and also reach a photo that has strokes but no timeline.
  co_await _bakeCloneStrokesOntoExport(imageId, outputPath, quality, onProgress);
}

QCoro::Task<> OgpProjectDetailController::_exportUneditedJpeg(OgpImageModel image, int longSide, QString outputPath,
                                                              int quality) {
  const WorkTicket self = _work.ticket();
  ogpMakeParentDir(outputPath);
  const QString base = workBaseAbsPathFor(image);
  // With the size kept and a JPEG base, the bytes are copied as they are. Nothing is lost to a
  // second compression, and quality has no effect here.
  if (longSide <= 0 && ogpIsJpegFile(base)) {
    ogpCopyFileOver(base, outputPath);
    co_return;
  }
  // Any other base is encoded anew, at its own long side when the size stays.
  const auto [height, width] = co_await ensureWorkBaseLogical(image);
  if (!self) throw std::runtime_error("页面已关闭");
  // A longSide of 0 on a base of 3000 by 4000 gives 4000, the base's own long side.
  const std::uint32_t side =
      longSide > 0 ? ogpLongSideArg(longSide) : static_cast<std::uint32_t>(std::max(height, width));
  auto resizing = _deps.engine.resizeImage(base, side, ogpExportQuality(quality));
  const QByteArray jpeg = co_await resizing;
  if (!self) throw std::runtime_error("页面已关闭");
  ogpWriteWholeFile(outputPath, jpeg);
  // Has to follow the write, since the metadata goes into the output file. It is taken from the
  // photo's own file, not from the work base.
  auto copying = _deps.engine.copyExif(QFileInfo(image.path).absoluteFilePath(), outputPath);
  co_await copying;
}

QCoro::Task<> OgpProjectDetailController::_exportLayered(OgpExportFormat format, OgpImageModel image, int longSide,
                                                         OgpProgressCallback onProgress, QString outputPath,
                                                         int quality, std::vector<OgpFusionTimelineEntry> timeline) {
  const WorkTicket self = _work.ticket();
  auto readingPairs = _exportPairs(image.id);
  std::vector<OgpReplacementPair> pairs = co_await readingPairs;
  // pairs is passed as a copy to both this call and _exportLayerNames, so operations and layer
  // names come from the same list in the same order.
  auto buildingOps = _buildReplaceOpsForPairs(pairs);
  std::vector<bridge::OgpReplaceOp> ops = co_await buildingOps;
  auto naming = _exportLayerNames(pairs);
  std::vector<std::string> layerNames = co_await naming;
  if (!self) throw std::runtime_error("页面已关闭");
  const QSizeF preview = previewContentSizeFor(image);
  const auto previewHeight = static_cast<float>(preview.height());
  const auto previewWidth = static_cast<float>(preview.width());
  ogpMakeParentDir(outputPath);
  const QString base = workBaseAbsPathFor(image);
  // The PSD call takes the timeline, the operations and the strokes together, which is why this
  // branch returns without a stroke pass of its own. quality is not used here.
  if (format == OgpExportFormat::psd) {
    auto exporting = _deps.engine.exportLayeredPsd(base, _replaceOpsBuilder(), _projectFolder(), std::move(timeline),
                                                   std::move(layerNames), ogpLongSideArg(longSide), onProgress,
                                                   previewHeight, previewWidth, std::move(ops), outputPath,
                                                   cloneStampStrokesFor(image.id));
    co_await exporting;
    co_return;
  }
  // The material pack gets the AI edits as a list of patches instead of the timeline.
  auto readingPrior = _exportPriorAiEdits(image.id);
  std::vector<bridge::OgpAiInpaintPriorEdit> prior = co_await readingPrior;
  if (!self) throw std::runtime_error("页面已关闭");
  auto exporting = _deps.engine.exportMaterialPack(std::move(prior), base, std::move(layerNames),
                                                   ogpLongSideArg(longSide), onProgress, previewHeight, previewWidth,
                                                   std::move(ops), outputPath);
  co_await exporting;
  if (!self) throw std::runtime_error("页面已关闭");
  // The strokes go into the base image inside the pack, whose path is derived from the pack's
  // output path and the photo's name.
  co_await _bakeCloneStrokesOntoExport(image.id, ogpMaterialPackBaseImagePath(outputPath, image.path), quality,
                                       onProgress);
}

QCoro::Task<> OgpProjectDetailController::_bakeCloneStrokesOntoExport(std::int64_t imageId, QString file, int quality,
                                                                      OgpProgressCallback onProgress) {
  const WorkTicket self = _work.ticket();
  const std::vector<OgpRetouchStroke> strokes = cloneStampStrokesFor(imageId);
  // Without strokes the file is left byte for byte as it was, which keeps the plain copy of an
  // unedited JPEG intact. A file that is not there is passed over without an error.
  if (strokes.empty() || !QFileInfo::exists(file)) co_return;
  if (onProgress) onProgress(kOgpStrokesProgress, QStringLiteral("正在应用修图效果…"));
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self) throw std::runtime_error("页面已关闭");
  // The pair holds the height first, so the fallback means 800 wide and 600 high.
  OgpLogicalSize logical{kOgpFallbackStrokeHeight, kOgpFallbackStrokeWidth};
  if (image) logical = co_await ensureWorkBaseLogical(*image);
  if (!self) throw std::runtime_error("页面已关闭");
  // The strokes are in preview coordinates, so the engine needs the preview's size to place them
  // on the full-size file. second and first are swapped here because the function takes the width
  // first.
  const QSizeF preview = ogpPreviewContentSize(logical.second, logical.first);
  const QString base = image ? workBaseAbsPathFor(*image) : QString();
  auto drawing = _deps.engine.drawStrokesIntoJpeg(QFileInfo(file).absoluteFilePath(), base, ogpExportQuality(quality),
                                                  strokes, preview);
  co_await drawing;
}
