// The portrait retouch screens on a real window under Xvfb, after a first run that signs in: a dropped folder
// of photos made into a project whose page renders them on the real engine, edited, compared, selected and
// cropped with pointer events through the window. Every screen is written as a PNG into the folder given as
// the program's argument, for review.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "home_run_shots.h"
#include "pr_shots.h"
#include "shot_colours.h"
#include "vexilo_test_paths.h"

namespace {

TEST(GuiPrRun, ADroppedFolderBecomesAProjectWhosePhotosAreEditedComparedAndCropped) {
  const auto run = shootToolAfterFirstRun(QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
                                          QCoreApplication::arguments().value(1), QStringLiteral("pr_failure"),
                                          capturePrScreens);
  ASSERT_TRUE(run.has_value()) << run.error().toStdString();
  EXPECT_TRUE(run->painterWarnings.isEmpty()) << run->painterWarnings.join(u'\n').toStdString();
  for (const char* name : {"pr_pane", "pr_create_dialog", "pr_page_colour", "pr_exposure_raised", "pr_show_original",
                           "pr_two_selected", "pr_page_portrait", "pr_crop_panel", "pr_crop_tall", "pr_cropped"}) {
    SCOPED_TRACE(name);
    const auto shot = run->shots.find(QString::fromLatin1(name));
    ASSERT_NE(shot, run->shots.end());
    EXPECT_GT(distinctColours(shot->second, 16), 8);
  }
}

}  // namespace
