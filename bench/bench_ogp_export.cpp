// The best-group export on the real engine library: 20 edited 4000 × 3000 photos (each with an AI repaint
// patch and 40 retouch strokes) exported as full-size JPEG by the detail controller's runExportJob, beside the
// engine calls that job makes, called bare on the same inputs (the composition of each photo's timeline into
// its JPEG, then the strokes drawn into it). The ratio of the medians is the controller's own cost.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/ogp_bridge_strokes.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "support/bench_app_sandbox.h"
#include "support/bench_ogp_world.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/manual_clock.h"
#include "support/ogp_ready_pack_gate.h"
#include "support/bench_verdicts.h"
#include "utils/event_bus.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPhotos = 20;
constexpr std::uint32_t kPhotoWidth = 4000;
constexpr std::uint32_t kPhotoHeight = 3000;
constexpr int kPatchSide = 512;
constexpr int kStrokes = 40;
constexpr int kQuality = 95;
constexpr std::int64_t kProjectId = 1;

// The strokes depend only on the photo number, so makeProject can store them for the job and
// bareInputs can build the same ones again for the bare calls. Anything random in here would give
// the two sides different work.
std::vector<OgpRetouchStroke> generatedStrokes(int photo) {
  std::vector<OgpRetouchStroke> strokes;
  for (int n = 1; n <= kStrokes; ++n) {
    OgpRetouchStroke stroke;
    for (int i = 0; i < 40; ++i) {
      // Points lie flat as x, y, x, y, so 40 points make 80 floats. Photo 1, stroke 1 starts at
      // (31 + 37 + 50, 17 + 53 + 50) = (118, 120), and each further point lies 7 right and 5 down.
      // The remainders keep x within 50 to 2849 and y within 50 to 2049; where y passes the limit
      // the line jumps back to the top, as in photo 20, stroke 30, which goes from y 2045 to y 50.
      stroke.points.push_back(static_cast<float>((photo * 31 + n * 37 + i * 7) % 2800 + 50));
      stroke.points.push_back(static_cast<float>((photo * 17 + n * 53 + i * 5) % 2000 + 50));
    }
    stroke.brushRadius = 18;
    stroke.sourceX = 1500;
    stroke.sourceY = 1000;
    // Strokes 3, 6, up to 39 are blurs, which makes 13 blurs and 27 clone stamps per photo.
    stroke.kind = n % 3 == 0 ? kOgpStrokeKindBlur : kOgpStrokeKindCloneStamp;
    // Strokes are numbered 2 to 41, because the repaint patch holds 1 in the same photo.
    // exportBare follows that order too: patch first, strokes after it.
    stroke.commitSeq = n + 1;
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

// The photos, each with one repaint patch (blend 1) and its strokes (from 2 on), in the project folder.
void makeProject(const QString& folder, AppDatabase& database) {
  const QString patches = folder + QStringLiteral("/.ogp_preview");
  QDir().mkpath(patches);
  // The lambda captures locals by reference; waitFor blocks until the write has finished, so they
  // outlive it.
  QCoro::waitFor(database.runWrite([&](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (?, 'bench', ?, 0, 0)")
        .bind(1, kProjectId)
        .bind(2, folder)
        .run();
    return true;
  }));
  for (int n = 1; n <= kPhotos; ++n) {
    // Padded to two digits, shot_01.jpg to shot_20.jpg. bareInputs builds the same name again, so
    // the two patterns must change together.
    const QString photo = folder + QStringLiteral("/shot_%1.jpg").arg(n, 2, 10, QChar(u'0'));
    bench::save_rgb(bench::detailed_photo(kPhotoWidth, kPhotoHeight, static_cast<std::uint32_t>(n)), photo, "JPEG");
    // The path is relative to the project folder, and the row stores it that way. Only the file
    // write below puts the folder in front; buildComposeSteps is handed the folder separately.
    const QString patch = QStringLiteral(".ogp_preview/patch_%1.png").arg(n);
    bench::save_rgb(bench::detailed_photo(kPatchSide, kPatchSide, static_cast<std::uint32_t>(100 + n)), folder + u'/' + patch,
            "PNG");
    // The bare side takes its strokes from memory and not from this file, so a failed write has to
    // stop the run before the two sides draw different things.
    if (!ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(folder, n), generatedStrokes(n))) {
      throw std::runtime_error("cannot write the strokes");
    }
    QCoro::waitFor(database.runWrite([&](SqliteConnection& db) {
      // The image id is n itself, the number that also picks the strokes file and that bareInputs
      // asks the edit repository for.
      db.prepare("INSERT INTO ogp_images (id, project_id, path, width, height, created_at) VALUES (?, ?, ?, ?, ?, 0)")
          .bind(1, std::int64_t{n})
          .bind(2, kProjectId)
          .bind(3, photo)
          .bind(4, std::int64_t{kPhotoWidth})
          .bind(5, std::int64_t{kPhotoHeight})
          .run();
      // Selection and crop are the same 512 × 512 rectangle at (1200, 900), with upload scale 1.
      // The 512s repeat kPatchSide as literals, so a new patch size has to be entered here as
      // well.
      db.prepare(
            "INSERT INTO ogp_ai_inpaint_edits (project_id, image_id, blend_seq, selection_left, selection_top, "
            "selection_width, selection_height, crop_left, crop_top, crop_width, crop_height, upload_scale, "
            "upload_patch_width, upload_patch_height, api_output_width, api_output_height, prompt, patch_relpath, "
            "updated_at) VALUES (?, ?, 1, 1200, 900, 512, 512, 1200, 900, 512, 512, 1, 512, 512, 512, 512, 'p', ?, 0)")
          .bind(1, kProjectId)
          .bind(2, std::int64_t{n})
          .bind(3, patch)
          .run();
      return true;
    }));
  }
}

// One photo's bare engine work: its compose steps and strokes, ready before the timing.
struct BarePhoto {
  // Path of the source photo; its file name also becomes the name of the exported JPEG.
  QString base;
  std::vector<bridge::OgpFusionComposeStep> steps;
  std::vector<bridge::OgpCloneStampStroke> strokes;
};

// Reads the patch rows back from the database, so makeProject must have run. All of this happens
// ahead of the rounds, which keeps the queries and the step building out of the bare figure.
std::vector<BarePhoto> bareInputs(const QString& folder, AppDatabase& database, OptimalGroupPhotoService& service) {
  OgpAiInpaintEditRepository edits(database);
  OgpFusionComposeService compose(service);
  // The timelines here hold repaint patches and no replacement pairs, so the conversion of pairs
  // has nothing to return.
  const OgpBuildReplaceOps noOps = [](std::vector<OgpReplacementPair>) -> QCoro::Task<std::vector<bridge::OgpReplaceOp>> {
    co_return {};
  };
  std::vector<BarePhoto> photos;
  for (int n = 1; n <= kPhotos; ++n) {
    const std::vector<OgpAiInpaintEdit> rows = QCoro::waitFor(edits.editsForImageOrdered(n));
    BarePhoto photo;
    photo.base = folder + QStringLiteral("/shot_%1.jpg").arg(n, 2, 10, QChar(u'0'));
    photo.steps = QCoro::waitFor(compose.buildComposeSteps(noOps, folder, ogpMergeFusionTimeline(rows, {})));
    // One patch must give exactly one step; with none, the bare side would do less work than the
    // job and the ratio would mislead.
    if (photo.steps.size() != 1) throw std::runtime_error("a photo has no patch step");
    photo.strokes = ogpBridgeStrokes(generatedStrokes(n));
    photos.push_back(std::move(photo));
  }
  return photos;
}

void exportBare(EngineApiClient& client, const std::vector<BarePhoto>& photos, const QString& out) {
  QDir().mkpath(out);
  const QSizeF preview = ogpPreviewContentSize(kPhotoWidth, kPhotoHeight);
  EngineGroupPhotoComposeApi api(client);
  for (const BarePhoto& photo : photos) {
    const QString target = QDir(out).filePath(QFileInfo(photo.base).fileName());
    auto stream = api.optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(photo.base, photo.steps, target,
                                                                                     0, kQuality);
    // Progress items are dropped, but the stream has to be read to its end: the stroke call below
    // works on the JPEG that this composition writes.
    while (QCoro::waitFor(stream.next())) {
    }
    // The target is passed both as the picture to draw on and as the output, so the composed JPEG
    // is replaced by its retouched form.
    QCoro::waitFor(api.optimalGroupPhotoCloneStampApply(target, photo.base, photo.strokes, target, kQuality,
                                                        static_cast<float>(preview.width()),
                                                        static_cast<float>(preview.height())));
  }
}

// Counts the JPEG files by name and does not open them. The count means something because every
// round writes to a folder of its own, where no earlier export can make up for a lost file.
void checkWritten(const QString& out) {
  const QStringList files = QDir(out).entryList({QStringLiteral("*.jpg")}, QDir::Files);
  if (files.size() != kPhotos) throw std::runtime_error("an export wrote " + std::to_string(files.size()) + " files");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Line buffering shows each printed line at once even when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return bench::run_without_goals("bench_ogp_export", [&](bench::Verdicts&) {
    bench::OgpBenchWorld setting("bench_ogp_export", kProjectId);
    const QString& folder = setting.folder;
    AppDatabase& database = setting.database;
    makeProject(folder, database);
    const std::vector<BarePhoto> bare = bareInputs(folder, database, setting.service);

    EventBus events;
    bench::PrintingViewUtil view;
    // Declared after the event bus, the view and the bench world, so the controller is destroyed
    // before them.
    const std::unique_ptr<OgpProjectDetailController> opened = bench::open_detail_controller(setting, events, view, kProjectId);
    OgpProjectDetailController& controller = *opened;
    // The job exports with the edited scope, so a photo not counted as edited could drop out of
    // its work while the bare side still processed it.
    if (controller.editedImageCount() != kPhotos) throw std::runtime_error("not every photo is edited");

    std::printf("ogp export of %d edited %ux%u photos as JPEG (a repaint patch and %d strokes each); %d rounds\n",
                kPhotos, kPhotoWidth, kPhotoHeight, kStrokes, kRounds);
    std::vector<double> jobMs;
    std::vector<double> bareMs;
    // Alternating, after one warm-up of each, so that both see the same load.
    for (int round = 0; round <= kRounds; ++round) {
      const QString jobOut = QString::fromStdString(setting.root.path("job_" + std::to_string(round)));
      auto start = bench::Clock::now();
      const std::optional<QString> first = QCoro::waitFor(
          controller.runExportJob(jobOut, PrExportScope::edited, OgpExportFormat::jpg, kQuality, 0, {}, {}));
      // The clock is read before the checks, so listing the folder is not part of the figure.
      const double job = bench::ms_since(start);
      if (!first) throw std::runtime_error("the job exported nothing");
      checkWritten(jobOut);
      const QString bareOut = QString::fromStdString(setting.root.path("bare_" + std::to_string(round)));
      start = bench::Clock::now();
      exportBare(setting.client, bare, bareOut);
      const double calls = bench::ms_since(start);
      checkWritten(bareOut);
      // Round 0 is the warm-up: it passes the same checks, but its times are dropped, which leaves
      // five figures per side from six passes.
      if (round == 0) continue;
      jobMs.push_back(job);
      bareMs.push_back(calls);
    }
    const bench::Figures job = bench::figures_of(jobMs);
    const bench::Figures calls = bench::figures_of(bareMs);
    std::printf("%-52s median %9.1f ms  (%.1f to %.1f)\n", "runExportJob, 20 photos", job.median, job.low, job.high);
    std::printf("%-52s median %9.1f ms  (%.1f to %.1f)\n", "the same engine calls, bare", calls.median, calls.low,
                calls.high);
    // Above 1 the job is slower than its engine calls: medians of 2200 ms and 2000 ms would print
    // 1.100x.
    std::printf("runExportJob against the bare engine calls: %.3fx their time\n", job.median / calls.median);
    controller.onClose();
    // Waiting after onClose means the controller and the objects it was opened with are destroyed
    // only once idle() has completed.
    QCoro::waitFor(controller.idle());
  });
}
