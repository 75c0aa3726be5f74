// The best group photo tool on a real window under Xvfb with the public models served ahead of the stand-ins
// (as scripts/run.sh serves them): a burst of real group photos of three sizes imported into one project,
// each photo chosen with the mouse and checked as drawn, and a face replaced by mouse. Every screen is written
// as a PNG into the folder given as the program's argument, for review.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include "gui_run.h"
#include "ogp_real_photo_shots.h"
#include "screen_shot.h"
#include "vexilo_test_paths.h"

namespace {

TEST(GuiOgpRealPhotos, EachPhotoOfABurstOfMixedSizesIsDrawnFittedWithItsFacesAndOneIsReplacedByMouse) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: gui_ogp_real_photo_test <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  const QTemporaryDir photos;
  ASSERT_TRUE(photos.isValid());
  std::optional<QString> failure;
  GuiRunOptions options;
  options.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  options.publicModels = true;
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    const auto shot = [&](const QString& name, QWidget& shown) {
      EXPECT_TRUE(screenShotOf(shown).save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    };
    if (auto captured = captureOgpRealPhotos(window, photos.path(), options.sourceDir, options.safety, shot); !captured) {
      failure = captured.error();
      shot(QStringLiteral("ogp_real_failure"), window);  // where the run stopped, for the message
    }
  };
  GuiRun run(options);
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  ASSERT_FALSE(failure.has_value()) << failure->toStdString();
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << report->painterWarnings.join(u'\n').toStdString();
}

}  // namespace
