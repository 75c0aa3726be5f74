// The desktop program's first run with the public models served ahead of the stand-ins (as scripts/run.sh
// serves them), then face clustering of a folder of real photos driven through the window, and of real group
// photos exported one folder per person and read back; the screens go
// into the folder given as face_cluster_real_photos_*.png. Run it on a window system, in a desktop session
// of its own, e.g.
//   tools/desktop_session/run_in_desktop_session.sh build/bin/vexilo_gui_real_photo_shots shots/
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include "face_cluster_group_export_shots.h"
#include "face_cluster_real_photo_shots.h"
#include "finish_test_process.h"
#include "gui_run.h"
#include "screen_shot.h"
#include "shot_program.h"
#include "vexilo_application.h"
#include "vexilo_test_paths.h"

namespace {

// The astronaut and Grace Hopper on all four copies of their photos; the cameraman on three: his face on the
// half-size copy is smaller than the smallest face clustering takes.
const std::vector<std::int64_t> kPersonPhotos{4, 4, 3};

int fail(const QString& message) {
  std::fprintf(stderr, "vexilo_gui_real_photo_shots: %s\n", qPrintable(message));
  return 1;
}

int runShots(int argc, char** argv) {
  const auto program = startShotProgram(argc, argv, QStringLiteral("vexilo_gui_real_photo_shots"));
  if (!program) return fail(program.error());
  const QString& output = program->output;
  const QTemporaryDir& folder = *program->folder;
  VexiloApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::optional<QString> failure;
  const QString source = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  GuiRunOptions options{
      .sourceDir = source,
      .publicModels = true,
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        if (stage != GuiRunStage::Home) return;
        const QString drops = QDir(folder.path()).filePath(QStringLiteral("drops"));
        if (!QDir().mkpath(drops)) {
          failure = QStringLiteral("cannot create %1").arg(drops);
          return;
        }
        const FaceClusterShoot shoot = [&](const QString& name, QWidget& shown) {
          const QString path = QDir(output).filePath(name + QStringLiteral(".png"));
          if (screenShotOf(shown).save(path, "PNG")) std::printf("wrote %s\n", qPrintable(path));
        };
        const auto captured =
            captureRealPhotoClustering(window, drops, realPhotoSources(source), kPersonPhotos, options.safety, shoot);
        if (!captured) {
          failure = captured.error();
          return;
        }
        const auto exported = captureRealGroupPhotoExport(window, drops, source, options.safety, shoot);
        if (!exported) failure = exported.error();
      },
  };
  GuiRun run(options);
  const auto report = run.run();
  if (!report) return fail(report.error());
  if (failure) return fail(*failure);
  return 0;
}

}  // namespace

// Ends as the test programs do: the run's application and folders gone, then the leak check.
int main(int argc, char** argv) { vexilo::finish_test_process(runShots(argc, argv)); }
