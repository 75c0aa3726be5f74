// The best group photo screens on a real window under Xvfb, after a first run that signs in: the pane
// from the rail, a dropped folder of generated group photos made into a project whose page imports them on
// the real engine, highlights the closed eyes of one photo, replaces a face, runs the one-click dialog on that
// photo to its celebration and exports JPEG and PSD files that outside readers open; it ends quitting the app
// through the window during an import, which a sanitizer build's leak check at exit must find clean. Every
// screen is written as a PNG into the folder given as the program's argument, for review.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>

#include "gui_run.h"
#include "optimal_group_photo/preview/ogp_face_mark_style.h"
#include "ogp_import_shots.h"
#include "ogp_shots.h"
#include "screen_shot.h"
#include "shot_colours.h"
#include "vexilo_test_paths.h"

namespace {

// A frame's line may reach a little beyond its face's target; antialiasing shifts the line's colour a little.
constexpr int kFrameMargin = 4;
constexpr int kColourTolerance = 24;
constexpr int kCelebrationMiddleSide = 240;

TEST(GuiOgpRun, APaneDropBecomesAProjectWhosePageImportsEditsAndExportsIt) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: gui_ogp_run_test <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  const QTemporaryDir photos;
  ASSERT_TRUE(photos.isValid());

  std::map<QString, QImage> shots;
  std::optional<QString> failure;
  std::optional<OgpRunReport> bestGroup;
  GuiRunOptions options;
  options.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  const OgpShoot shootInto = [&](const QString& name, QWidget& shown) {
    const QImage image = screenShotOf(shown);
    EXPECT_TRUE(image.save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    EXPECT_FALSE(shots.contains(name)) << "shot twice: " << name.toStdString();
    shots[name] = image;
  };
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    if (auto imported = captureOgpImportScreens(window, photos.path(), options.safety, shootInto); !imported) {
      failure = imported.error();
      EXPECT_TRUE(screenShotOf(window).save(QDir(output).filePath(QStringLiteral("ogp_failure.png")), "PNG"));
      return;
    }
    const auto captured = captureOgpScreens(window, photos.path(), options.safety, shootInto);
    if (captured) {
      bestGroup = *captured;
      return;
    }
    failure = captured.error();
    // Where the run stopped, for the message.
    EXPECT_TRUE(screenShotOf(window).save(QDir(output).filePath(QStringLiteral("ogp_failure.png")), "PNG"));
  };
  GuiRun run(options);
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  ASSERT_FALSE(failure.has_value()) << failure->toStdString();
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << report->painterWarnings.join(u'\n').toStdString();

  ASSERT_TRUE(bestGroup.has_value());
  EXPECT_EQ(bestGroup->jpegs.size(), kOgpShotPhotos) << bestGroup->jpegs.join(u'\n').toStdString();
  EXPECT_EQ(bestGroup->psds.size(), kOgpShotPhotos) << bestGroup->psds.join(u'\n').toStdString();
  std::printf("%s", qPrintable(bestGroup->readers));

  // The first photo's closed eyes are a defect the one-click run on that photo mends with the same person's
  // open eyes from another photo, and celebrates.
  ASSERT_FALSE(bestGroup->oneClick.stopped.has_value()) << bestGroup->oneClick.stopped->toStdString();
  ASSERT_TRUE(bestGroup->oneClick.celebrationCentre.has_value());

  for (const char* name : {"ogp_pane", "ogp_create_dialog", "ogp_detail_no_defect", "ogp_detail_photo",
                           "ogp_detail_highlight", "ogp_face_flyout", "ogp_face_replaced", "ogp_one_click_dialog",
                           "ogp_celebration", "ogp_eraser_panel", "ogp_protection_region", "ogp_tool_switched", "ogp_clone_stamp", "ogp_blur",
                           "ogp_export_dialog", "ogp_pane_project"}) {
    SCOPED_TRACE(name);
    const auto shot = shots.find(QString::fromLatin1(name));
    ASSERT_NE(shot, shots.end());
    EXPECT_GT(distinctColours(shot->second, 16), 8);
  }

  // Switched on, the highlight traces the closed-eyed face's frame in the closed-eye colour (before, only the
  // blurred edge of the red spot came near it), and adds none of it to the other face's frame.
  const QImage& before = shots.at(QStringLiteral("ogp_detail_photo"));
  const QImage& after = shots.at(QStringLiteral("ogp_detail_highlight"));
  const QColor closedEye = QColor::fromRgb(ogpFaceMarkStyle(OgpFaceMarkIssue::closedEye).colour);
  const QRect marked = bestGroup->highlight.marked.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
  const QRect unmarked = bestGroup->highlight.unmarked.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
  EXPECT_GT(pixelsNear(after, marked, closedEye, kColourTolerance),
            pixelsNear(before, marked, closedEye, kColourTolerance) + 2 * marked.width());
  EXPECT_GT(changedPixels(before, after, marked), 2 * marked.width());
  EXPECT_LE(pixelsNear(after, unmarked, closedEye, kColourTolerance),
            pixelsNear(before, unmarked, closedEye, kColourTolerance));

  // The celebration whirls the photos' thumbnails, the second person's band bright, over the middle of the
  // preview, which the highlight's veil had dimmed. The thumbnails are half see-through and cover each other
  // more or less depending on how far their flight is when the shot is taken, so any bright cyan counts.
  const QImage& celebration = shots.at(QStringLiteral("ogp_celebration"));
  QRect middle(0, 0, kCelebrationMiddleSide, kCelebrationMiddleSide);
  middle.moveCenter(*bestGroup->oneClick.celebrationCentre);
  const QColor brightCyanLow(0, 150, 150);
  const QColor brightCyanHigh(80, 255, 255);
  EXPECT_EQ(pixelsWithin(after, middle, brightCyanLow, brightCyanHigh), 0);
  EXPECT_GT(pixelsWithin(celebration, middle, brightCyanLow, brightCyanHigh), kCelebrationMiddleSide);
}

}  // namespace
