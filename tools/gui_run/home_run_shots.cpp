/*
 * Runs the app once and calls the tool's driver from inside the run's stage callback, with a
 * second callback that grabs, writes and keeps each screen. Neither callback can hand an error
 * back through the run, so both leave it in one shared `failure`, read after run() returns. The
 * result is then judged in order: the run's own error, that failure, missing or blank shots.
 */
#include "home_run_shots.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include <optional>

#include "gui_run.h"
#include "screen_shot.h"
#include "shot_colours.h"

namespace {

// A grab of a painted screen shows many colours; one that painted nothing, hardly any.
constexpr int kEnoughColours = 16;
// A shot with 8 distinct colours counts as blank, one with 9 passes.
constexpr int kBlankColours = 8;

}  // namespace

std::expected<ToolRunShots, QString> shootToolAfterFirstRun(const QString& sourceDir, const QString& output,
                                                           const QString& failureShot, const ToolScreens& screens,
                                                           const QStringList& expectedShots, bool remotePicking,
                                                           const QStringList& modelHostArguments) {
  if (output.isEmpty() || !QDir().mkpath(output)) return std::unexpected(QStringLiteral("no output folder: %1").arg(output));
  const QTemporaryDir photos;
  if (!photos.isValid()) return std::unexpected(QStringLiteral("cannot create a temporary folder"));
  ToolRunShots result;
  std::optional<QString> failure;
  // A fault here doesn't stop the driver; a later one replaces the message.
  const ToolShoot shoot = [&](const QString& name, QWidget& shown) {
    const QImage image = screenShotOf(shown);
    if (!image.save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG"))
      failure = QStringLiteral("cannot write the shot %1").arg(name);
    // Must come before the assignment below, which would create the entry and make every name look
    // repeated.
    if (result.shots.contains(name)) failure = QStringLiteral("shot twice: %1").arg(name);
    result.shots[name] = image;
  };
  GuiRunOptions options;
  options.sourceDir = sourceDir;
  options.remotePicking = remotePicking;
  options.modelHostArguments = modelHostArguments;
  // Captures locals by reference, `options.safety` among them, so they must all outlive run().
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    if (auto shown = screens(window, photos.path(), options.safety, shoot); !shown) {
      failure = shown.error();
      // Said at once too: a fault while the app is taken down would leave it unsaid.
      std::fprintf(stderr, "%s stopped: %s\n", qPrintable(failureShot), qPrintable(*failure));
      // Goes only to the folder, not into `result.shots`.
      screenShotOf(window).save(QDir(output).filePath(failureShot + QStringLiteral(".png")), "PNG");
    }
  };
  GuiRun run(options);
  const auto report = run.run();
  if (!report) return std::unexpected(report.error());
  if (failure) return std::unexpected(*failure);
  for (const QString& name : expectedShots) {
    const auto shot = result.shots.find(name);
    if (shot == result.shots.end()) return std::unexpected(QStringLiteral("no shot %1").arg(name));
    if (distinctColours(shot->second, kEnoughColours) <= kBlankColours)
      return std::unexpected(QStringLiteral("the shot %1 is blank").arg(name));
  }
  result.painterWarnings = report->painterWarnings;
  return result;
}
