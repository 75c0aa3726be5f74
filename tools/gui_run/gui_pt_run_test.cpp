// The small photo tools from the home frame on a real window under Xvfb, after a first run that signs in:
// the rail's tools pane, and each of its seven cards opening its tool's dialog, which Escape closes back to
// the pane. Every screen is written as a PNG into the folder given as the program's argument, for review.
#include <gtest/gtest.h>

#include "pt_home_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPtRun, EveryCardOfTheToolsPaneOpensItsToolAndEscapeReturnsToThePane) {
  expectToolScreens(QStringLiteral("pt_home_failure"), capturePtHomeScreens,
                    {"pt_tools_pane", "pt_home_jigsaw", "pt_home_batch_compress", "pt_home_watermark",
                     "pt_home_image_split", "pt_home_raw_embedded_jpg", "pt_home_image_to_pdf", "pt_home_exif_viewer"});
}

}  // namespace
