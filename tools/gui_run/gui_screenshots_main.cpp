// Runs the desktop program's first run (empty data folder, local stand-ins, sign-in with a development
// number) and writes the window at the splash, the sign-in page and the home frame as splash.png, login.png
// and home.png into the folder given; then, from the home frame, the face-clustering pane listing a clustered
// project and that project's page as face_cluster_pane.png and face_cluster_project.png, and the bad input of
// a new project (face_cluster_import_empty_folder.png, face_cluster_import_unreadable.png) with the finished
// clustering progress dialog (face_cluster_progress_finished.png); then the best group photo screens (ogp_*.png,
// see ogp_shots.h). It fails on any painter warning. Run it on
// a window system, in a desktop session of its own, e.g.
//   tools/desktop_session/run_in_desktop_session.sh build/bin/vexilo_gui_screenshots shots/
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <optional>

#include "face_cluster_import_shots.h"
#include "face_cluster_shots.h"
#include "gui_run.h"
#include "ogp_shots.h"
#include "screen_shot.h"
#include "shot_program.h"
#include "vexilo_application.h"
#include "vexilo_test_paths.h"

namespace {

const char* fileNameOf(GuiRunStage stage) {
  switch (stage) {
    case GuiRunStage::Splash: return "splash.png";
    case GuiRunStage::Login: return "login.png";
    case GuiRunStage::Home: return "home.png";
  }
  return "stage.png";
}

int fail(const QString& message) {
  std::fprintf(stderr, "vexilo_gui_screenshots: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto program = startShotProgram(argc, argv, QStringLiteral("vexilo_gui_screenshots"));
  if (!program) return fail(program.error());
  const QString& output = program->output;
  const QTemporaryDir& folder = *program->folder;
  VexiloApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList written;
  QStringList unwritten;
  const auto save = [&](const QString& fileName, QWidget& window) {
    const QString path = QDir(output).filePath(fileName);
    (screenShotOf(window).save(path, "PNG") ? written : unwritten).append(path);
  };
  const QString photos = QDir(folder.path()).filePath(QStringLiteral("face_cluster_photos"));
  std::optional<QString> faceClusterFailure;
  std::optional<QString> ogpFailure;
  QString exportsRead;
  GuiRunOptions options{
      .sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        save(QString::fromLatin1(fileNameOf(stage)), window);
        if (stage != GuiRunStage::Home) return;
        if (!QDir().mkpath(photos)) {
          faceClusterFailure = QStringLiteral("cannot create %1").arg(photos);
          return;
        }
        const auto captured = captureFaceClusterScreens(
            window, photos, options.safety, [&](const QString& name, QWidget& shown) { save(name + QStringLiteral(".png"), shown); });
        if (!captured) {
          faceClusterFailure = captured.error();
          return;
        }
        const QString dropped = QDir(folder.path()).filePath(QStringLiteral("face_cluster_drops"));
        if (!QDir().mkpath(dropped)) {
          faceClusterFailure = QStringLiteral("cannot create %1").arg(dropped);
          return;
        }
        const auto imported = captureFaceClusterImportScreens(
            window, dropped, options.safety, [&](const QString& name, QWidget& shown) { save(name + QStringLiteral(".png"), shown); });
        if (!imported) {
          faceClusterFailure = imported.error();
          return;
        }
        const auto bestGroup = captureOgpScreens(window, QDir(folder.path()).filePath(QStringLiteral("ogp")), options.safety,
                                                 [&](const QString& name, QWidget& shown) { save(name + QStringLiteral(".png"), shown); });
        if (bestGroup)
          exportsRead = bestGroup->readers;
        else
          ogpFailure = bestGroup.error();
      },
  };
  GuiRun run(options);
  const auto report = run.run();
  for (const QString& path : written) std::printf("wrote %s\n", qPrintable(path));
  if (!report) return fail(report.error());
  if (faceClusterFailure) return fail(QStringLiteral("face clustering screens: %1").arg(*faceClusterFailure));
  if (ogpFailure) return fail(QStringLiteral("best group photo screens: %1").arg(*ogpFailure));
  std::printf("%s", qPrintable(exportsRead));
  std::printf("splash: %s\n", qPrintable(report->splashStatuses.join(QStringLiteral(" / "))));
  std::printf("start-up model files: %lld, not downloaded: %lld\n", static_cast<long long>(report->startupModelFiles.size()),
              static_cast<long long>(report->missingModelFiles.size()));
  if (!unwritten.isEmpty()) return fail(QStringLiteral("cannot write %1").arg(unwritten.join(QStringLiteral(", "))));
  if (!report->painterWarnings.isEmpty())
    return fail(QStringLiteral("painting raised %1 painter warnings, the first: %2")
                    .arg(report->painterWarnings.size())
                    .arg(report->painterWarnings.first()));
  return report->missingModelFiles.isEmpty() ? 0 : 1;
}
