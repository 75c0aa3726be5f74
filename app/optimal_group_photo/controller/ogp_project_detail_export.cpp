// The export of the detail page: which photos a scope takes, the folder offered first, and the job that
// writes one output per photo, one photo after the other, with its progress text.
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/controller/ogp_export_failure_text.h"
#include "service/native/ai_engine_error.h"

namespace {

// Turns an export scope and the selection into a list of photos and writes them out one by one.
// The const methods only read _images and the selection, so a dialog can ask them beforehand;
// exportToDirectory applies the same scope rule when the job starts. It then fixes the photos and
// the reserved paths, picks a unique output for each photo and hands it to exportSingleImage. A
// photo that fails stops the job, and outputs written before it stay.
QString ogpExportProgressText(int index, int count, int replaced, int replacements) {
  return QStringLiteral("正在导出第%1/%2张：已替换%3/%4个人脸").arg(index + 1).arg(count).arg(replaced).arg(replacements);
}

}  // namespace

// The main index is clamped while extra indices out of range are dropped: with five photos a main
// index of 7 becomes 4, but an extra 7 is ignored. The result is therefore empty only when there
// are no photos.
std::set<std::int64_t> OgpProjectDetailController::exportSelectedImageIds() const {
  if (_images.empty()) return {};
  const int last = static_cast<int>(_images.size()) - 1;
  std::set<std::int64_t> ids{_images[static_cast<std::size_t>(std::max(0, std::min(_selectedIndex, last)))].id};
  for (int index : _extraSelectedIndices) {
    if (index >= 0 && index <= last) ids.insert(_images[static_cast<std::size_t>(index)].id);
  }
  return ids;
}

std::optional<QString> OgpProjectDetailController::defaultExportDirectoryForImageIds(
    const std::set<std::int64_t>& imageIds) const {
  if (imageIds.empty()) return std::nullopt;
  std::map<QString, int> counts;
  std::vector<QString> order;
  for (const OgpImageModel& image : _images) {
    if (!imageIds.contains(image.id)) continue;
    // The source path wins over path, so the folder offered is the one the photo came from where
    // that is known.
    const QString file = image.sourcePath.value_or(image.path).trimmed();
    if (file.isEmpty()) continue;
    QString folder = QFileInfo(file).absolutePath();
    if (folder.isEmpty()) folder = file;
    // The old count is 0 only on first sight, so order lists each folder once in photo order.
    // Photos from B, A, A, B give both folders 2 and B wins; walking the map instead would favour
    // A by name.
    if (counts[folder]++ == 0) order.push_back(folder);
  }
  if (order.empty()) return std::nullopt;
  // max_element keeps the first of equal counts, and order is list order.
  const auto best = std::ranges::max_element(order, {}, [&counts](const QString& folder) { return counts[folder]; });
  // The winning folder may no longer exist. No runner-up is tried then, and the caller gets
  // nullopt.
  if (!QFileInfo(*best).isDir()) return std::nullopt;
  return *best;
}

// Indices come back in ascending list order, which is also the order of export. Edited and
// unedited are exact complements, and selectedIds matters only for the selected scope.
std::vector<int> OgpProjectDetailController::indicesForExportScope(PrExportScope scope,
                                                                   const std::set<std::int64_t>& selectedIds) const {
  std::vector<int> indices;
  for (int i = 0; i < static_cast<int>(_images.size()); ++i) {
    const std::int64_t id = _images[static_cast<std::size_t>(i)].id;
    bool taken = true;
    switch (scope) {
      case PrExportScope::all:
        break;
      case PrExportScope::selected:
        taken = selectedIds.contains(id);
        break;
      case PrExportScope::edited:
        taken = imageIsEdited(id);
        break;
      case PrExportScope::unedited:
        taken = !imageIsEdited(id);
        break;
    }
    if (taken) indices.push_back(i);
  }
  return indices;
}

// Asks the same method that exportToDirectory uses, so a scope reported as empty is one for which
// the job would return nullopt.
bool OgpProjectDetailController::exportScopeIsEmpty(PrExportScope scope,
                                                    const std::set<std::int64_t>& selectedIds) const {
  return indicesForExportScope(scope, selectedIds).empty();
}

QCoro::Task<std::optional<QString>> OgpProjectDetailController::runExportJob(QString folder, PrExportScope scope,
                                                                             OgpExportFormat format, int quality,
                                                                             int longSide,
                                                                             std::set<std::int64_t> selectedIds,
                                                                             OgpProgressCallback onProgress) {
  co_return co_await exportToDirectory(std::move(folder), scope, format, quality, longSide, std::move(selectedIds), {},
                                       std::move(onProgress));
}

// Paths are stored under ogpExportPathKey, the same key that finished output names get, so both
// kinds can share one set. A photo's working file and its source are both reserved.
QSet<QString> OgpProjectDetailController::_exportProtectedPaths() const {
  QSet<QString> paths;
  for (const OgpImageModel& image : _images) {
    paths.insert(ogpExportPathKey(image.path));
    if (image.sourcePath) paths.insert(ogpExportPathKey(*image.sourcePath));
  }
  return paths;
}

// Returns the first output's path, or nullopt when the scope takes no photo. Other failures are
// thrown, including a page that closes midway.
QCoro::Task<std::optional<QString>> OgpProjectDetailController::exportToDirectory(
    QString folder, PrExportScope scope, OgpExportFormat format, int quality, int longSide,
    std::set<std::int64_t> selectedIds, std::function<void()> beforeEachPhoto, OgpProgressCallback onProgress) {
  const WorkTicket self = _work.ticket();
  const std::vector<int> indices = indicesForExportScope(scope, selectedIds);
  if (indices.empty()) co_return std::nullopt;
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    throw std::runtime_error(QStringLiteral("无法创建导出文件夹：%1").arg(folder).toStdString());
  }
  // The photos are copied because the job suspends many times, and _images may change meanwhile,
  // which would leave the indices pointing at other photos.
  std::vector<OgpImageModel> photos;
  for (int index : indices) photos.push_back(_images[static_cast<std::size_t>(index)]);
  // Outputs never take a photo's own file nor a name written earlier in this job.
  QSet<QString> taken = _exportProtectedPaths();
  // Refers to the onProgress parameter in this coroutine's frame, so copies of report must not be
  // called after the job has ended.
  const OgpProgressCallback report = [&onProgress](double fraction, const QString& text) {
    if (onProgress) onProgress(fraction, text);
  };
  const int count = static_cast<int>(photos.size());
  std::optional<QString> first;
  for (int i = 0; i < count; ++i) {
    if (beforeEachPhoto) beforeEachPhoto();
    const OgpImageModel& image = photos[static_cast<std::size_t>(i)];
    const QString output = ogpUniqueExportPath(ogpExportOutputPath(folder, image.path, format), taken,
                                               format == OgpExportFormat::materialPack);
    // Reserved before the photo is written, so a later photo with the same file name from another
    // folder gets a different output.
    taken.insert(ogpExportPathKey(output));
    auto reading = _exportPairs(image.id);
    const int replacements = static_cast<int>((co_await reading).size());
    if (!self) throw std::runtime_error("页面已关闭");
    report(static_cast<double>(i) / count, ogpExportProgressText(i, count, 0, replacements));
    OgpProgressCallback perPhoto;
    // A JPEG without replacements gets no callback of its own; its progress moves only when the
    // photo starts and ends.
    if (replacements > 0 || format != OgpExportFormat::jpg) {
      perPhoto = [report, i, count, replacements](double fraction, const QString&) {
        // Each photo owns an equal slice of the bar. For the second of four photos (i = 1), a
        // fraction of 0.5 gives 1/4 + 0.5/4 = 0.375, and the photo ends at 0.5.
        report(static_cast<double>(i) / count + fraction / count,
               ogpExportProgressText(i, count, ogpExportReplacedFaceCount(replacements, fraction), replacements));
      };
    }
    std::optional<QString> failure;
    try {
      co_await exportSingleImage(format, image.id, longSide, std::move(perPhoto), output, quality);
    } catch (const std::exception& error) {
      // A lone photo's failure speaks for itself; among several the user learns which stopped and what stands.
      if (count == 1) throw;
      failure = aiEngineErrorText(error);
    }
    // i equals the number of photos already finished: when the third of five fails, i is 2.
    if (failure) throw std::runtime_error(ogpExportStoppedText(QFileInfo(image.path).fileName(), *failure, i, count).toStdString());
    if (!self) throw std::runtime_error("页面已关闭");
    report(static_cast<double>(i + 1) / count, ogpExportProgressText(i, count, replacements, replacements));
    if (!first) first = output;
  }
  co_return first;
}

QCoro::Task<> OgpProjectDetailController::exportSingleImage(OgpExportFormat format, std::int64_t imageId, int longSide,
                                                            OgpProgressCallback onProgress, QString outputPath,
                                                            int quality) {
  co_await _runFaceReplacementExportChain(format, imageId, longSide, std::move(onProgress), std::move(outputPath),
                                          quality);
}
