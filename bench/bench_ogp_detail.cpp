// The detail page of a best-group project on the real engine library. First, showing a photo whose fused
// preview is on disk: from the strip tap to the memory preview stored (the engine's load of the saved JPEG at
// the preview size of a 6000 × 4000 photo, with the warm-up of the photo's work base that the tap starts beside
// it), each tap on a freshly opened page; beside it the engine's load alone and `vipsthumbnail --size 3000`
// of the same JPEG. Second, a photo with 2,000 strokes of 200 points each: the debounced save, from its timer
// to the file written, beside /usr/bin/python3 writing the same data with json.dump (flushed, synced and
// renamed over the file, as the app writes it); and one commit of a stroke on that photo (append, history step)
// beside one copy of its stroke list. Ratios of the medians of the rounds.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QtEndian>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "support/bench_app_sandbox.h"
#include "support/bench_ogp_world.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/manual_clock.h"
#include "support/ogp_ready_pack_gate.h"
#include "support/bench_verdicts.h"
#include "utils/app_platform_paths.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

// Each timed series runs once more than this and leaves its first time out, so a median rests on
// seven times.
constexpr int kRounds = 7;
constexpr std::uint32_t kPhotoWidth = 6000;
constexpr std::uint32_t kPhotoHeight = 4000;
constexpr int kStrokes = 2000;
constexpr int kPointsPerStroke = 200;
// The ids are fixed rather than given by the database, so that the rows, the preview and stroke
// paths and the look-ups all agree on them.
constexpr std::int64_t kProjectId = 1;
constexpr std::int64_t kPlainPhotoId = 1;  // first in the strip, shown when the page opens
constexpr std::int64_t kLargePhotoId = 2;  // 6000 × 4000 with a fused preview on disk

using bench::Figures;

// A preview buffer: width and height as little-endian 32-bit numbers, then RGBA.
QByteArray packedPreview(const engine::Rgb8Image& rgb) {
  // The cast comes before the multiplications, so the size is computed in qsizetype. A 3000 × 2000
  // image needs 8 + 24,000,000 bytes. The buffer may start uninitialized because the header and
  // the loop fill it, given three bytes in rgb.pixels for each pixel.
  QByteArray packed(8 + static_cast<qsizetype>(rgb.width) * rgb.height * 4, Qt::Uninitialized);
  qToLittleEndian<quint32>(rgb.width, packed.data());
  qToLittleEndian<quint32>(rgb.height, packed.data() + 4);
  char* out = packed.data() + 8;
  // Three bytes are read and four written per pixel; the added alpha is fully opaque.
  for (std::size_t i = 0; i < rgb.pixels.size(); i += 3) {
    *out++ = static_cast<char>(rgb.pixels[i]);
    *out++ = static_cast<char>(rgb.pixels[i + 1]);
    *out++ = static_cast<char>(rgb.pixels[i + 2]);
    *out++ = static_cast<char>(255);
  }
  return packed;
}

// The points follow from the stroke's number alone, so each run of the program writes the same
// data. They are stored flat as x, y pairs, 400 floats a stroke. For number 1 and i = 3, x is 58 +
// 0.75 and y is 68 + 0.5. The remainders keep x below 2900 and y below 1900, and the fractions
// give the JSON numbers some decimals.
OgpRetouchStroke generatedStroke(int number) {
  OgpRetouchStroke stroke;
  stroke.points.reserve(2 * kPointsPerStroke);
  for (int i = 0; i < kPointsPerStroke; ++i) {
    stroke.points.push_back(static_cast<float>((number * 37 + i * 7) % 2900) + 0.25f * static_cast<float>(i % 4));
    stroke.points.push_back(static_cast<float>((number * 53 + i * 5) % 1900) + 0.5f * static_cast<float>(i % 2));
  }
  stroke.brushRadius = 24;
  stroke.sourceX = 1200.5;
  stroke.sourceY = 800.25;
  stroke.hardness = 0.35;
  stroke.opacity = 0.8;
  // Strokes made with rising numbers thus also carry rising sequence numbers.
  stroke.commitSeq = number;
  return stroke;
}

// A project of two photos in `folder`; the large one's fused preview saved by the engine at its preview size.
void makeProject(const QString& folder, AppDatabase& database, OgpDetailEngine& engine) {
  const QString plain = folder + QStringLiteral("/a_plain.jpg");
  const QString large = folder + QStringLiteral("/b_large.jpg");
  bench::save_rgb(bench::detailed_photo(600, 400, 1), plain);
  bench::save_rgb(bench::detailed_photo(kPhotoWidth, kPhotoHeight, 2), large);
  // The lambda holds references to locals of this function, so the write has to be waited for
  // here.
  QCoro::waitFor(database.runWrite([&](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_projects (id, name, path, created_at, updated_at) VALUES (?, 'bench', ?, 0, 0)")
        .bind(1, kProjectId)
        .bind(2, folder)
        .run();
    SqliteStatement photo = db.prepare(
        "INSERT INTO ogp_images (id, project_id, path, width, height, created_at) VALUES (?, ?, ?, ?, ?, 0)");
    photo.bind(1, kPlainPhotoId).bind(2, kProjectId).bind(3, plain).bind(4, 600).bind(5, 400).run();
    // The statement is used again for the second photo: it must be reset before new values can be
    // bound, and all five are bound anew.
    photo.reset();
    photo.bind(1, kLargePhotoId).bind(2, kProjectId).bind(3, large).bind(4, std::int64_t{kPhotoWidth})
        .bind(5, std::int64_t{kPhotoHeight})
        .run();
    return true;
  }));
  const QSize preview = ogpPreviewContentSize(kPhotoWidth, kPhotoHeight).toSize();
  const QString fused = ogpFusedPreviewPath(folder, kLargePhotoId);
  // The preview's folder is made first, as the project is new and the JPEG is to be written into
  // it.
  QDir().mkpath(QFileInfo(fused).absolutePath());
  // Drawn directly at the preview size; no face is fused for it. Only the file's presence and its
  // size in pixels matter to the benchmark.
  const engine::Rgb8Image composed = bench::detailed_photo(static_cast<std::uint32_t>(preview.width()),
                                                            static_cast<std::uint32_t>(preview.height()), 3);
  QCoro::waitFor(engine.savePreviewJpeg(fused, packedPreview(composed)));
  std::printf("fused preview %dx%d on disk, %lld bytes\n", preview.width(), preview.height(),
              static_cast<long long>(QFileInfo(fused).size()));
}

// What outlasts a single page: the event bus, the view and references to the setting, which must
// therefore outlive this object. Each open() builds a new controller on top of them, so a caller
// can start from a fresh page while the database and the engine stay the same.
struct DetailWorld {
  explicit DetailWorld(bench::OgpBenchWorld& setting) : setting(setting), engine(setting.engine) {}

  bench::OgpBenchWorld& setting;
  OgpDetailEngine& engine;
  EventBus events;
  bench::PrintingViewUtil view;

  std::unique_ptr<OgpProjectDetailController> open() {
    return bench::open_detail_controller(setting, events, view, kProjectId,
                                         [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
  }
};

// A tap is given as a position in the strip, not as an id. A missing photo throws, so that no tap
// can go to a wrong position and be timed.
int indexOf(const OgpProjectDetailController& controller, std::int64_t imageId) {
  const auto& images = controller.images();
  const auto at = std::ranges::find(images, imageId, &OgpImageModel::id);
  if (at == images.end()) throw std::runtime_error("a photo is not listed");
  return static_cast<int>(at - images.begin());
}

// Times three things in turn on the same saved JPEG: the tap through the controller, the engine's
// load without a controller, and vipsthumbnail. Needs the project and the fused preview that
// makeProject leaves on disk.
void benchShowFusedPreview(DetailWorld& world, const bench::TempDir& root, const QString& folder) {
  std::printf("ogp detail, showing a photo whose fused preview is on disk (%ux%u photo); %d rounds\n", kPhotoWidth,
              kPhotoHeight, kRounds);
  std::vector<double> taps;
  for (int round = 0; round <= kRounds; ++round) {
    // Opened before the clock starts, so the time holds the tap but not the opening of the page.
    std::unique_ptr<OgpProjectDetailController> controller = world.open();
    const int index = indexOf(*controller, kLargePhotoId);
    // The loop is also the context of the connection and of the timer below, so both end with it
    // at the end of the round and cannot reach a later one. Being declared after the controller,
    // it is destroyed before it.
    QEventLoop stored;
    QObject::connect(controller.get(), &OgpProjectDetailController::changed, &stored, [&] {
      // The signal tells nothing about what changed, so the handler looks for the preview itself
      // and lets other changes pass.
      if (controller->fusedPreviewRgbaFor(kLargePhotoId)) stored.quit();
    });
    // Exit code 1 marks the timeout; quit() ends the loop with 0, which is how the wait below
    // tells them apart.
    QTimer::singleShot(60000, &stored, [&stored] { stored.exit(1); });
    const auto start = bench::Clock::now();
    controller->handleThumbTap(index);
    // The preview may already be there when the tap returns. A quit() before exec() has no effect,
    // so without this first check the loop would wait for a signal that has already passed, until
    // the timeout.
    if (!controller->fusedPreviewRgbaFor(kLargePhotoId) && stored.exec() != 0) {
      throw std::runtime_error("the tap stored no memory preview within a minute");
    }
    const double ms = bench::ms_since(start);
    if (round > 0) taps.push_back(ms);  // the first warms the engine and the files
    // Outside the clock: work the tap left running must not reach into the next round. The second
    // wait below does the same for whatever closing the page still starts.
    QCoro::waitFor(controller->idle());
    controller->onClose();  // drops the engine's warm work bases: each tap starts cold
    QCoro::waitFor(controller->idle());
  }
  const Figures tap = bench::figures_of(taps);
  bench::print_figures("strip tap to memory preview stored", tap);

  const QString fused = ogpFusedPreviewPath(folder, kLargePhotoId);
  const std::vector<double> loads = bench::run_seconds(kRounds + 1, [&] {
    const QByteArray packed = QCoro::waitFor(world.engine.loadPreviewJpeg(fused, kPhotoWidth, kPhotoHeight));
    // Eight bytes are the width and height alone, so a result of that size or less holds no
    // pixels.
    if (packed.size() <= 8) throw std::runtime_error("the engine loaded no preview");
  });
  std::vector<double> loadMs;
  // The times come in seconds and are turned into milliseconds; index 0 is the warm-up and is left
  // out.
  for (std::size_t i = 1; i < loads.size(); ++i) loadMs.push_back(loads[i] * 1e3);
  bench::print_figures("the engine's load of the JPEG alone", bench::figures_of(loadMs));

  // The peer runs as a program of its own, so starting it is part of its time. The %s is filled in
  // by vipsthumbnail with the input's name, and the output goes to the temporary folder, away from
  // the project's previews.
  const bench::Command vips{.args = {"vipsthumbnail", QFile::encodeName(fused).toStdString(), "--size", "3000", "-o",
                                     root.path("vips_%s.jpg")}};
  std::vector<double> vipsMs;
  for (int round = 0; round <= kRounds; ++round) {
    const auto seconds = bench::run_timed(vips);
    if (!seconds) throw std::runtime_error("vipsthumbnail failed (is libvips-tools installed?)");
    if (round > 0) vipsMs.push_back(*seconds * 1e3);
  }
  const Figures peer = bench::figures_of(vipsMs);
  bench::print_figures("vipsthumbnail --size 3000 of the same JPEG", peer);
  // Below 1 the tap is the faster one: 90 ms against 120 ms prints 0.75x.
  std::printf("tap to stored against vipsthumbnail: %.2fx its time\n", tap.median / peer.median);
}

// The python side: reads the app's file outside the timing, then writes it like the app, once per round.
constexpr const char* kPythonWriter = R"(import json, os, sys, time
source, target, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(source) as f:
    data = json.load(f)
times = []
for _ in range(rounds + 1):
    start = time.perf_counter()
    with open(target + '.tmp', 'w') as f:
        json.dump(data, f, separators=(',', ':'))
        f.flush()
        os.fsync(f.fileno())
    os.replace(target + '.tmp', target)
    times.append((time.perf_counter() - start) * 1e3)
print(' '.join(repr(t) for t in times[1:]))
)";

// The script takes its times itself and prints them, so starting the interpreter and parsing the
// source stay out of them; the time from run_timed serves only to tell success from failure. The
// strokes file must already hold the app's last save, as it is the script's input.
std::vector<double> pythonWriteMs(const bench::TempDir& root, const QString& strokesFile) {
  const std::string script = root.path("write_strokes.py");
  QFile file(QString::fromStdString(script));
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the python script");
  file.write(kPythonWriter);
  // Closed before python starts, so that the whole script has left the buffer and is in the file.
  file.close();
  const std::string out = root.path("python_times.txt");
  const bench::Command python{.args = {"/usr/bin/python3", script, QFile::encodeName(strokesFile).toStdString(),
                                       root.path("python_strokes.json"), std::to_string(kRounds)},
                              .output_file = out};
  if (!bench::run_timed(python)) throw std::runtime_error("/usr/bin/python3 failed writing the strokes");
  QFile times(QString::fromStdString(out));
  if (!times.open(QIODevice::ReadOnly)) throw std::runtime_error("python wrote no times");
  std::vector<double> ms;
  // The script prints its times on one line with spaces between them; trimming takes off the
  // line's end, which would otherwise stick to the last number.
  for (const QByteArray& field : times.readAll().trimmed().split(' ')) ms.push_back(field.toDouble());
  if (ms.size() != static_cast<std::size_t>(kRounds)) throw std::runtime_error("python wrote too few times");
  // The two sizes are printed side by side to show whether both sides wrote a like amount of data.
  std::printf("python wrote %lld bytes, the app %lld\n",
              static_cast<long long>(QFileInfo(QString::fromStdString(root.path("python_strokes.json"))).size()),
              static_cast<long long>(QFileInfo(strokesFile).size()));
  return ms;
}

// Each round commits one stroke, lets the debounced save run and copies the list, with a clock of
// its own for each step. The clock passed in must be the one the controller's timers run on, since
// the save starts only when it is advanced.
void benchStrokes(DetailWorld& world, ManualClock& clock, const bench::TempDir& root, const QString& folder) {
  const QString strokesFile = ogpRetouchStrokesPath(folder, kPlainPhotoId);
  std::vector<OgpRetouchStroke> stored;
  // One stroke short of 2,000: round 0 commits number 2000, and the last round, 7, ends with 2,007
  // strokes.
  for (int number = 1; number < kStrokes; ++number) stored.push_back(generatedStroke(number));
  // Written before the page opens, so that the controller finds the strokes on disk like those of
  // an earlier session.
  if (!ogpSaveCloneStampStrokes(strokesFile, stored)) throw std::runtime_error("cannot write the strokes file");
  std::printf("ogp detail, a photo with %d strokes of %d points; %d rounds\n", kStrokes, kPointsPerStroke, kRounds);

  std::unique_ptr<OgpProjectDetailController> controller = world.open();  // shows the plain photo
  // The commit below names no photo, so the shown one has to be the photo whose strokes are
  // counted afterwards.
  if (controller->selectedImage()->id != kPlainPhotoId) throw std::runtime_error("the plain photo is not shown");
  // Strokes and history are loaded before the rounds, so that no commit pays for reading them.
  QCoro::waitFor(controller->ensureCloneStampStrokesLoaded(kPlainPhotoId));
  QCoro::waitFor(controller->ensureEditHistoryLoaded(kPlainPhotoId));
  std::vector<double> commits;
  std::vector<double> saves;
  std::vector<double> copies;
  for (int round = 0; round <= kRounds; ++round) {
    const OgpRetouchStroke stroke = generatedStroke(kStrokes + round);
    auto start = bench::Clock::now();
    QCoro::waitFor(controller->commitCloneStampStroke(stroke));
    const double commitMs = bench::ms_since(start);
    start = bench::Clock::now();
    // The delay passes by moving the manual clock, not by waiting, so the time holds the save but
    // not the debounce. idle() then returns once the controller's work is done, the file included.
    clock.advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);  // the debounce timer fires
    QCoro::waitFor(controller->idle());
    const double saveMs = bench::ms_since(start);
    start = bench::Clock::now();
    // The yardstick for the commit: about 2,000 strokes, each with its own vector of 400 floats,
    // come to some 3.2 MB of points.
    const std::vector<OgpRetouchStroke> copy = controller->cloneStampStrokesFor(kPlainPhotoId);
    const double copyMs = bench::ms_since(start);
    // Both checks run outside the clocks and in the warm-up round too. After round 3, for example,
    // the list and the file must each hold 2,003 strokes; a save that dropped data would otherwise
    // only look fast.
    if (copy.size() != static_cast<std::size_t>(kStrokes + round)) throw std::runtime_error("a stroke went missing");
    if (ogpLoadCloneStampStrokes(strokesFile).size() != copy.size()) throw std::runtime_error("the save lost strokes");
    if (round == 0) continue;
    commits.push_back(commitMs);
    saves.push_back(saveMs);
    copies.push_back(copyMs);
  }
  controller->onClose();
  QCoro::waitFor(controller->idle());

  const Figures save = bench::figures_of(saves);
  bench::print_figures("debounced save, timer to file written", save);
  // Runs once the page is closed and idle, so the file it reads is the final one and no save of
  // the app runs beside it.
  const Figures python = bench::figures_of(pythonWriteMs(root, strokesFile));
  bench::print_figures("/usr/bin/python3 json.dump, synced and renamed", python);
  std::printf("save against python's json.dump: %.2fx its time\n", save.median / python.median);
  const Figures commit = bench::figures_of(commits);
  bench::print_figures("commit of one stroke (append, history step)", commit);
  const Figures copy = bench::figures_of(copies);
  bench::print_figures("one copy of the stroke list", copy);
  // Near 1x, a commit costs about as much as copying the whole list once; a commit that copied it
  // several times would show as a multiple.
  std::printf("commit against one copy: %.2fx its time\n", commit.median / copy.median);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Line buffering also holds when the output goes to a file or pipe, so the figures appear as
  // they are made and stay in step with the lines on stderr.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // These are figures for comparison without limits, so the verdicts object is left unused.
  return bench::run_without_goals("bench_ogp_detail", [&](bench::Verdicts&) {
    bench::OgpBenchWorld setting("bench_ogp_detail", kProjectId);
    makeProject(setting.folder, setting.database, setting.engine);
    // Declared after the setting it refers to and thus destroyed before it. The project must be
    // made first, as opening a page looks for its photos in the database.
    DetailWorld world(setting);
    benchShowFusedPreview(world, setting.root, setting.folder);
    benchStrokes(world, *setting.clock, setting.root, setting.folder);
  });
}
