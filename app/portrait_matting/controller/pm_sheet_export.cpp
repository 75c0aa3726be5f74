/*
 * Turns the eligible photos of one snapshot into print-sheet files, and a single photo into a
 * preview tile, as coroutines. The run keeps its flags in a Shared block held by pointer and works
 * on its own copy of the dependencies, so writing can go on after the exporter is destroyed. Each
 * photo passes through its resolved spec, its export values, the sheet geometry and a claimed file
 * name before the matting service writes it. A failure while one photo is handled is counted and
 * the loop moves on, while a failure around that step ends the run. Both ways meet at one summary
 * and at finish(), which releases whoever waits in idle().
 */
#include "portrait_matting/controller/pm_sheet_export.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

#include "portrait_matting/service/pm_log.h"
#include "portrait_matting/service/pm_id_photo_crop.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "utils/shared_completion.h"
#include "service/error_format.h"

namespace {

const QString kNoEligible = QStringLiteral("没有可拼版导出的照片，请开启证件照裁切并选择规格");

}  // namespace

// Outcome tallies of one run. skipped is fixed before the loop from the photos that were not
// eligible; the other four grow by one per photo handled, so each eligible photo lands in exactly
// one of them unless the run ends early.
struct PmSheetExport::Counts {
  int exported = 0;
  int skipped = 0;
  int invalid = 0;
  int outOfMemory = 0;
  int failed = 0;
};

namespace {

// Only counts above zero give a part, so two invalid layouts and one failure yield two entries and
// no "0" text. The caller passes the wording because the same counts read differently in a partial
// success and in a complete failure.
QStringList countedParts(const PmSheetExport::Counts& counts, const QString& invalidText, const QString& failedText) {
  QStringList parts;
  if (counts.invalid > 0) parts << QString::number(counts.invalid) + invalidText;
  if (counts.outOfMemory > 0) parts << QStringLiteral("%1 张内存不足").arg(counts.outOfMemory);
  if (counts.failed > 0) parts << QString::number(counts.failed) + failedText;
  return parts;
}

// Expects a geometry that passed isFeasible(): the casts to unsigned would turn a negative size
// into a huge one. The photo size is handed over unrotated with the rotation as a separate flag,
// and entry i of tileXs and tileYs together is the corner of tile i.
MattingSheetLayout sheetLayoutOf(const IdPhotoLayoutGeometry& geometry, bool cropLines) {
  MattingSheetLayout layout{.paperWidth = std::uint32_t(geometry.sheetWidthPx),
                            .paperHeight = std::uint32_t(geometry.sheetHeightPx),
                            .photoWidth = std::uint32_t(geometry.photoWidthPx),
                            .photoHeight = std::uint32_t(geometry.photoHeightPx),
                            .photoRotated = geometry.photoRotated,
                            .tileXs = {},
                            .tileYs = {},
                            .cropLines = cropLines};
  for (const QPointF& origin : geometry.origins) {
    layout.tileXs.push_back(static_cast<std::int32_t>(std::lround(origin.x())));
    layout.tileYs.push_back(static_cast<std::int32_t>(std::lround(origin.y())));
  }
  return layout;
}

}  // namespace

// State that the exporter and a running export own jointly, so the run can still read and clear it
// after the exporter has been destroyed.
struct PmSheetExport::Shared {
  bool exporting = false;
  bool viewAlive = true;  // cleared when the exporter, and so the page, goes
  // True while an endProgress() is owed to the view. The destructor and finish() both clear it
  // before paying, so the overlay is ended once whichever comes first.
  bool overlayHeld = false;
  // Null until the first run starts, then replaced by a fresh completion for each run.
  std::shared_ptr<SharedCompletion> done;

  // viewAlive has to be tested first: once it is false the view reference may no longer refer to a
  // living object, and the short circuit keeps isMounted() from being called on it.
  bool mounted(const PmDetailView& view) const { return viewAlive && view.isMounted(); }
};

PmSheetExport::PmSheetExport(PmSheetExportDeps deps) : _deps(std::move(deps)), _shared(std::make_shared<Shared>()) {}

PmSheetExport::~PmSheetExport() {
  // The overlay is ended while the view can still be reached; only then is viewAlive cleared,
  // which stops the run's later progress calls and its summary.
  if (_shared->overlayHeld) {
    _shared->overlayHeld = false;
    _deps.view.endProgress();
  }
  _shared->viewAlive = false;
}

bool PmSheetExport::running() const { return _shared->exporting; }

QCoro::Task<> PmSheetExport::idle() {
  if (!_shared->done) co_return;
  auto waiting = SharedCompletion::wait(_shared->done);
  co_await waiting;
}

QCoro::Task<std::optional<QByteArray>> PmSheetExport::renderTile(IdPhotoLayoutPreviewItem item) {
  QElapsedTimer clock;
  clock.start();
  // The snapshot, the photo's state and the matting service are taken into locals before the first
  // wait, so nothing after it reads the exporter's members.
  const PmExportSources sources = _deps.sources();
  const auto photo = std::find_if(sources.photos.begin(), sources.photos.end(),
                                  [&item](const PmImage& shown) { return shown.id == item.imageId; });
  if (photo == sources.photos.end()) co_return std::nullopt;
  const PmImage state = *photo;
  const std::shared_ptr<PortraitMattingService> matting = _deps.matting;
  auto fetching = _deps.previewPixels(item.imageId);
  const std::optional<PmPreviewPixels> pixels = co_await fetching;
  if (!pixels) {
    pmLog(QStringLiteral(" 拼版预览瓦片: 无可用抠图缓存"));
    co_return std::nullopt;
  }
  std::optional<QSizeF> previewSize;
  if (const auto found = sources.previewSizes.find(item.imageId); found != sources.previewSizes.end()) {
    previewSize = found->second;
  }
  // The size given here is that of the preview pixels, not of the photo file as in exportAll,
  // because the tile is cut from the preview.
  const PmExportValues values =
      pmExportValuesFor(state, sources.specs, QSizeF(pixels->width, pixels->height), previewSize);
  auto rendering = matting->portraitMattingRenderIdPhotoTileJpegFromRgba(
      pixels->rgba, std::uint32_t(pixels->width), std::uint32_t(pixels->height), values.crop, values.placement,
      values.background, std::uint32_t(item.spec.widthPx.value_or(0)), std::uint32_t(item.spec.heightPx.value_or(0)));
  const QByteArray jpeg = co_await rendering;
  pmLog(QStringLiteral(" 拼版预览瓦片(缓存): %1ms").arg(clock.elapsed()));
  if (jpeg.isEmpty()) co_return std::nullopt;
  co_return jpeg;
}

QCoro::Task<> PmSheetExport::exportAll(IdPhotoLayoutSettings settings) {
  // Own reference to the shared state; after the folder picker has been awaited, this may no
  // longer be valid.
  const std::shared_ptr<Shared> shared = _shared;
  if (shared->exporting || _deps.batchExportRunning()) co_return;
  if (!_deps.pickFolder) co_return;
  // Everything the run needs after its first wait is held here, as the page may go meanwhile.
  const PmSheetExportDeps deps = _deps;
  auto picking = deps.pickFolder();
  const std::optional<QString> picked = co_await picking;
  // exporting is tested again because it is set only after the picker closes: two calls can both
  // have a picker open, and the second one to return must give way. No wait lies between this test
  // and setting the flag.
  if (!picked || picked->isEmpty() || shared->exporting) co_return;

  shared->exporting = true;
  shared->done = std::make_shared<SharedCompletion>();
  if (shared->mounted(deps.view)) deps.view.stateChanged();
  const PmExportSources sources = deps.sources();
  // Holding a reference across the waits below works because the paper list is a static that lives
  // as long as the program.
  const IdPhotoPrintPaper& paper = idPhotoPrintPaperById(settings.paperId);
  const std::vector<IdPhotoLayoutPreviewItem> eligible = pmLayoutExportableItems(sources);
  Counts counts;
  // With 10 photos of which 7 are eligible this gives 3. It relies on a photo yielding at most one
  // item.
  counts.skipped = int(sources.photos.size() - eligible.size());
  if (eligible.empty()) {
    if (shared->mounted(deps.view)) deps.view.showInfoBar(PmDetailView::Severity::Warning, QString(), kNoEligible);
    finish(*shared, deps.view);
    co_return;
  }

  const QString outputDir = QDir(*picked).filePath(QString::fromUtf8(kOutputFolderName));
  // Set when the run as a whole fails, for example on an uncreatable folder or a model that does
  // not load. Keeping the text lets the failure path continue to the same summary and finish() as
  // a normal end.
  std::optional<QString> taskFailure;
  try {
    if (!QDir().mkpath(outputDir)) throw std::runtime_error("无法创建导出文件夹: " + outputDir.toStdString());
    const std::function<void(int, int)> showProgress = deps.view.beginProgress(QStringLiteral("拼版导出"));
    // Set only after beginProgress() has returned, so a failed mkpath above leaves no overlay to
    // end.
    shared->overlayHeld = true;
    const std::function<void(int, int)> progress = [shared, showProgress](int processed, int total) {
      if (shared->viewAlive) showProgress(processed, total);
    };
    auto loading = deps.matting->ensureModelLoaded();
    co_await loading;
    const int total = int(eligible.size());
    progress(0, total);
    QStringList sourcePaths;
    for (const PmImage& photo : sources.photos) sourcePaths << photo.path;
    PmRunFileNames names(outputDir, sourcePaths);
    int processed = 0;
    for (const IdPhotoLayoutPreviewItem& item : eligible) {
      const auto photo = std::find_if(sources.photos.begin(), sources.photos.end(),
                                      [&item](const PmImage& shown) { return shown.id == item.imageId; });
      const std::optional<IdPhotoSpec> spec = pmResolvedIdPhotoSpec(*photo, sources.specs);
      // Thrown outside the inner try on purpose of scope: a spec that no longer resolves ends the
      // whole run instead of counting as one failed photo.
      if (!spec) throw std::runtime_error("照片的证件照规格已不可用: " + photo->path.toStdString());
      // Counted before the work, so failed and invalid photos move the progress forward too and
      // the last step reaches total.
      ++processed;
      try {
        auto sizing = deps.matting->getImageDimensions(photo->path);
        const bridge::ImageDimensions size = co_await sizing;
        std::optional<QSizeF> previewSize;
        if (const auto found = sources.previewSizes.find(photo->id); found != sources.previewSizes.end()) {
          previewSize = found->second;
        }
        const PmExportValues values =
            pmExportValuesFor(*photo, sources.specs, QSizeF(size.width, size.height), previewSize);
        // Computed anew for each photo, as specs can differ between photos and give different
        // grids on the same paper.
        const IdPhotoLayoutGeometry geometry =
            computeIdPhotoLayoutGeometry(paper, settings.withAutoLayoutFor(*spec, paper), *spec);
        if (!geometry.isFeasible()) {
          pmLog(QStringLiteral(" 拼版跳过（布局无效）: ") + photo->path);
          ++counts.invalid;
        } else {
          // completeBaseName() drops only the last suffix, so "a.b.png" asks for "a.b_拼版.jpg".
          const QString name =
              names.claim(QFileInfo(photo->path).completeBaseName() + QStringLiteral("_拼版.jpg"), photo->id);
          auto writing = deps.matting->portraitMattingLayoutExport(
              photo->path, QDir(outputDir).filePath(name), values.edgeAdjust, values.crop, values.placement,
              values.background, sheetLayoutOf(geometry, settings.cropLines));
          co_await writing;
          ++counts.exported;
        }
      } catch (const std::exception& error) {
        const QString text = errorOwnText(error);
        if (PortraitMattingService::isInsufficientMemoryError(text)) {
          ++counts.outOfMemory;
        } else {
          ++counts.failed;
        }
        pmLog(QStringLiteral(" 拼版导出失败: %1, %2").arg(photo->path, text));
      }
      progress(processed, total);
      // The pause follows every photo that did not end the run, including failed ones, and
      // suspends the loop between two photos.
      auto pausing = deps.clock->sleepFor(kPauseMs);
      co_await pausing;
    }
  } catch (const std::exception& error) {
    taskFailure = errorOwnText(error);
  }

  if (shared->mounted(deps.view)) {
    // A run failure takes precedence over the counts, even when some sheets were already written.
    if (taskFailure) {
      deps.view.showInfoBar(PmDetailView::Severity::Error, QStringLiteral("导出失败"), *taskFailure);
    } else if (counts.exported > 0) {
      QStringList parts{QStringLiteral("成功导出 %1 张拼版").arg(counts.exported)};
      if (counts.skipped > 0) parts << QStringLiteral("跳过 %1 张（未开启裁切或无规格）").arg(counts.skipped);
      parts << countedParts(counts, QStringLiteral(" 张布局无效"), QStringLiteral(" 张失败"));
      // Skipped photos do not spoil a success, but the other outcomes do: 5 exported, 2 skipped
      // and 1 failed show a warning with three parts.
      const bool clean = counts.invalid + counts.outOfMemory + counts.failed == 0;
      deps.view.showInfoBar(clean ? PmDetailView::Severity::Success : PmDetailView::Severity::Warning,
                            QStringLiteral("拼版导出完成"), parts.join(QStringLiteral("，")));
      if (deps.openFolder) {
        auto opening = deps.openFolder(outputDir);
        co_await opening;
      }
    } else {
      QStringList parts{QStringLiteral("没有成功导出的拼版文件")};
      parts << countedParts(counts, QStringLiteral(" 张规格与相纸/间距不匹配"), QStringLiteral(" 张导出失败"));
      deps.view.showInfoBar(PmDetailView::Severity::Error, QStringLiteral("导出失败"), parts.join(QStringLiteral("，")));
    }
  }
  finish(*shared, deps.view);
}

// Static, with everything passed in, because the exporter may be gone by now. exporting is cleared
// before stateChanged() so that a page reading running() from there sees false, and the completion
// comes last so that waiters resume after the overlay has ended.
void PmSheetExport::finish(Shared& shared, PmDetailView& view) {
  shared.exporting = false;
  if (shared.overlayHeld) {
    shared.overlayHeld = false;
    view.endProgress();
  }
  if (shared.mounted(view)) view.stateChanged();
  shared.done->complete();
}
